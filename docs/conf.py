# Sphinx configuration of the libwavelet_smooth_jni documentation.
#
# Built by the CMake target wsj_docs (tools/docs.sh), which names the build
# tree the pages document:
#   WSJ_BUILD_DIR=BUILD sphinx-build -W -b html docs BUILD/docs/html
# BUILD/python holds the Python package (autodoc imports it), BUILD/docs the
# figures made by this build and the Javadoc (BUILD/docs/extra/java, copied
# into the site as java/).
import os
import re
import sys
from pathlib import Path

docs = Path(__file__).resolve().parent
root = docs.parent
sys.path.insert(0, str(docs / "_ext"))


def library_version():
    text = (root / "include" / "wavelet_smooth_jni" / "version.h").read_text()
    parts = [re.search(rf"#define RAMAN_DENOISE_VERSION_{p} (\d+)", text).group(1)
             for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


project = "libwavelet_smooth_jni"
author = "the libwavelet_smooth_jni developers"
copyright = "the libwavelet_smooth_jni developers"
release = library_version()
version = release

extensions = [
    "myst_parser",
    "sphinx.ext.autodoc",
    "numpydoc",
    "c_reference",
    "generated_figures",
    "cli_help",
    "javadoc_links",
]

source_suffix = {".md": "markdown", ".rst": "restructuredtext"}
exclude_patterns = ["_build", "_ext", "man", "figures"]
root_doc = "index"

# Every reference must resolve: a name that no longer exists fails the build.
nitpicky = True
nitpick_ignore = [("c:identifier", t) for t in (
    "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
    "size_t", "bool", "JNIEnv", "jclass", "jobject", "jdoubleArray", "jbooleanArray",
    "jstring", "jlong", "jint", "jdouble", "jboolean", "jobjectArray", "jlongArray", "jintArray")]

myst_enable_extensions = ["colon_fence", "deflist"]
myst_heading_anchors = 3

# C reference: the headers of this source tree.
wsj_source_dir = str(root)

# The build tree: the Python package for the Python reference, the figures,
# the Javadoc.
wsj_build_dir = os.environ.get("WSJ_BUILD_DIR", "")
if wsj_build_dir:
    sys.path.insert(0, str(Path(wsj_build_dir) / "python"))

autodoc_default_options = {"members": False}
numpydoc_show_class_members = False
numpydoc_xref_param_type = False

html_theme = "furo"
html_title = f"libwavelet_smooth_jni {release}"
html_static_path = ["_static"]
html_css_files = ["wsj.css"]
html_last_updated_fmt = None
html_show_sourcelink = False
html_copy_source = False
html_extra_path = [str(Path(wsj_build_dir) / "docs" / "extra")] if wsj_build_dir else []


def setup(app):
    app.add_config_value("wsj_build_dir", wsj_build_dir, "env")
