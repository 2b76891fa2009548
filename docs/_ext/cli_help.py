"""``cli-help``: the --help text of this build's wavelet-smooth, as a
preformatted block (the page then shows what the program says of itself)."""

import subprocess
from pathlib import Path

from docutils import nodes
from sphinx.util import logging
from sphinx.util.docutils import SphinxDirective

logger = logging.getLogger(__name__)


class CliHelp(SphinxDirective):
    def run(self):
        program = Path(self.config.wsj_build_dir) / "tools" / "wavelet-smooth"
        if not self.config.wsj_build_dir or not program.is_file():
            logger.warning("no wavelet-smooth at %s: build the documentation with the CMake "
                           "target wsj_docs (tools/docs.sh)", program,
                           location=(self.env.docname, self.lineno))
            return []
        self.env.note_dependency(str(program))
        text = subprocess.run([str(program), "--help"], check=True, capture_output=True,
                              text=True).stdout
        block = nodes.literal_block(text, text)
        block["language"] = "none"
        return [block]


def setup(app):
    app.add_directive("cli-help", CliHelp)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
