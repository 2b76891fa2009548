"""``{javadoc}`` role: a link into the Javadoc built with the site (java/).

    {javadoc}`com.zelvan.quorrin.math.WaveletSmoothJni`
    {javadoc}`smooth <com.zelvan.quorrin.math.WaveletSmoothJni#smooth(double[])>`
    {javadoc}`the Java API <index>`

The link checker of the test suite follows these into the Javadoc, anchors
included, so a link to a method that is gone fails the tests.
"""

import re

from docutils import nodes


def javadoc_role(name, rawtext, text, lineno, inliner, options=None, content=None):
    match = re.fullmatch(r"(.*?)\s*<([^<>]+)>", text, re.S)
    title, target = (match.group(1), match.group(2)) if match else (None, text)
    page, _, member = target.partition("#")
    if page == "index":
        path = "index.html"
    else:
        path = page.replace(".", "/") + ".html"
    docname = inliner.document.settings.env.docname
    uri = "../" * docname.count("/") + "java/" + path + (f"#{member}" if member else "")
    if title is None:
        title = page.rsplit(".", 1)[-1] + (f".{member}" if member else "")
    reference = nodes.reference(rawtext, "", refuri=uri, internal=False)
    reference += nodes.literal(title, title) if match is None else nodes.Text(title)
    return [reference], []


def setup(app):
    app.add_role("javadoc", javadoc_role)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
