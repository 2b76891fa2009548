"""``generated-figure``: a figure made at build time by docs/figures.

    ```{generated-figure} before-after
    :alt: The example spectrum, measured and denoised

    Caption text.
    ```

shows BUILD/docs/figures/before-after.png, which
``docs/figures/make_figures.py`` made from the bundled data with this
build's library (the CMake target wsj_docs runs it first).  A figure that
is missing is a warning, so an error under ``-W``.
"""

import os
from pathlib import Path

from docutils import nodes
from docutils.parsers.rst import directives
from sphinx.util import logging
from sphinx.util.docutils import SphinxDirective

logger = logging.getLogger(__name__)


class GeneratedFigure(SphinxDirective):
    required_arguments = 1
    has_content = True
    option_spec = {"alt": directives.unchanged_required, "width": directives.unchanged}

    def run(self):
        name = self.arguments[0]
        folder = Path(self.config.wsj_build_dir) / "docs" / "figures"
        path = folder / f"{name}.png"
        if not self.config.wsj_build_dir or not path.is_file():
            logger.warning("figure %s not made: build the documentation with the CMake target "
                           "wsj_docs (tools/docs.sh), which makes %s", name, path,
                           location=(self.env.docname, self.lineno))
            return []
        self.env.note_dependency(str(path))
        # Sphinx takes image paths relative to the page's folder.
        page_folder = Path(self.env.doc2path(self.env.docname)).parent
        image = nodes.image(uri=os.path.relpath(path, page_folder),
                            alt=self.options.get("alt", name))
        if "width" in self.options:
            image["width"] = self.options["width"]
        figure = nodes.figure("", image)
        if self.content:
            caption_nodes, _ = self.state.inline_text(" ".join(self.content), self.lineno)
            figure += nodes.caption("", "", *caption_nodes)
        return [figure]


def setup(app):
    app.add_directive("generated-figure", GeneratedFigure)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
