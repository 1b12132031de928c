"""Opens a migration page in headless Chromium, as a person would from a file, and checks it
through the browser's own debugging protocol (over a pipe: no port is opened): the page loads
with no script error, fits a window 1280 pixels wide without scrolling sideways, shows the lines
of text among the content's counts, "#failed" leaves only the failed rows, sorting by outcome orders them,
each converted row's pictures load, and nothing is asked for outside the page's files (the
browser's network goes to a proxy that is not there, and every request is watched).

With --crafted (a page drawn from a report whose texts hold HTML), nothing of the report's
became an element or ran. With --shown DECK:SLIDE ..., exactly those slides are shown side by
side, each in its deck's row with its two pictures (as read, as stored) loaded.

usage: page_check.py PAGE.html EXPECTED_FAILED EXPECTED_PICTURES [--crafted] [--shown DECK:SLIDE ...]"""
import os
import sys

from devtools import Browser, run_checks

page, expected_failed, expected_pictures = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
crafted = "--crafted" in sys.argv[4:]
shown = sorted(sys.argv[sys.argv.index("--shown") + 1:]) if "--shown" in sys.argv else []
url = "file://" + os.path.abspath(page)
problems = []
browser = Browser()


def evaluate(session, expression):
    return browser.evaluate(expression)



def checks():
    session = browser.session
    browser.open(url + "#failed")
    browser.wait_until("document.body.getAttribute('data-applied') !== null")

    statuses = evaluate(session, """Array.from(document.querySelectorAll('#rows > tr'))
        .filter(r => !r.hidden).map(r => r.getAttribute('data-status'))""")
    if statuses != ["failed"] * expected_failed:
        problems.append("#failed shows %r" % statuses)
    # Sorting by outcome, as a click on its header does; then every row, by outcome.
    evaluate(session, """location.hash = 'all';
        document.querySelector('th[data-sort=outcome] button').click();""")
    browser.wait_until("document.body.getAttribute('data-applied') === location.hash && "
                       "location.hash.indexOf('sort=outcome') >= 0")
    ranks = evaluate(session, """Array.from(document.querySelectorAll('#rows > tr'))
        .map(r => Number(r.getAttribute('data-rank')))""")
    if ranks != sorted(ranks) or len(set(ranks)) < 2:
        problems.append("sorted by outcome: %r" % ranks)
    if len(ranks) <= expected_failed:
        problems.append("#all lists %d rows" % len(ranks))
    if evaluate(session, "document.querySelector('th[data-sort=outcome]').getAttribute('aria-sort')") != "ascending":
        problems.append("the outcome header does not say it sorts")

    # The whole table fits the window: names, warnings and pictures wrap or shrink.
    widths = evaluate(session, """[document.documentElement.scrollWidth,
        document.documentElement.clientWidth]""")
    if widths[0] > widths[1]:
        problems.append("at 1280 pixels the page is %d pixels wide" % widths[0])
    lines = evaluate(session, """Array.from(document.querySelectorAll('#rows table.receipt'))
        .filter(t => t.textContent.indexOf('lines of text') >= 0).length""")
    if lines == 0:
        problems.append("no content table shows the lines of text")

    # Every picture loads (they load as they come into view: all are brought in now).
    widths = evaluate(session, """Promise.all(Array.from(document.querySelectorAll('#rows img'))
        .map(img => { img.loading = 'eager'; img.scrollIntoView();
                      return img.decode().then(() => img.naturalWidth, () => 0); }))""")
    if len(widths) != expected_pictures or 0 in widths:
        problems.append("picture widths %r (expected %d pictures)" % (widths, expected_pictures))
    converted = evaluate(session, """Array.from(document.querySelectorAll(
        '#rows > tr[data-status^=converted]')).map(r => r.cells[4].querySelectorAll('img, i').length)""")
    if not converted or any(count != 2 for count in converted):
        problems.append("converted rows' pictures (or marks): %r" % converted)

    # The slides shown side by side, by deck, each with both of its pictures drawn.
    figures = evaluate(session, """Array.from(document.querySelectorAll('#rows details.shown figure'))
        .map(f => [f.closest('tr').cells[0].querySelector('a').textContent + ':' + f.getAttribute('data-slide'),
                   Array.from(f.querySelectorAll('img.read, img.stored')).map(i => i.naturalWidth)])""")
    if sorted(name for name, _ in figures) != shown:
        problems.append("slides shown side by side %r, expected %r" % (figures, shown))
    for name, drawn in figures:
        if len(drawn) != 2 or 0 in drawn:
            problems.append("%s shows pictures of widths %r" % (name, drawn))

    if crafted:
        ran = evaluate(session, "typeof window.injected === 'undefined' ? 0 : window.injected")
        if ran:
            problems.append("the report's script ran (%r)" % ran)
        # The page's own scripts: its first and last, and its data files from its folder.
        folder = os.path.basename(page)[:-len(".html")] + "_files/"
        foreign = evaluate(session, """Array.from(document.body.querySelectorAll(
            'img, svg, b, br, [onerror], [onload], script:not(:first-of-type):not(:last-of-type):not([src^="%s"])'))
            .map(e => e.outerHTML)""" % folder)
        # The report's texts are there, as text.
        text = evaluate(session, "document.getElementById('rows').textContent")
        if "<script>window.injected=5</script>" not in text:
            problems.append("the crafted cause is not shown as text")
        if foreign:
            problems.append("elements of the report's: %r" % foreign)
        # The two lines whose status no report gives are named, not drawn.
        left = evaluate(session, """Array.from(document.querySelectorAll('.left-out li'))
            .map(li => li.textContent)""")
        if [text.split(", ")[-1] for text in left] != ["line 3: no record of a source",
                                                       "line 4: no record of a source"]:
            problems.append("lines left out: %r" % left)


run_checks(browser, checks, problems)
