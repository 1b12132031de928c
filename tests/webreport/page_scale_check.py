"""Opens the migration page of a large generated report (make_report.py) in headless Chromium
and checks what a person signing it off relies on, against counts taken from the report itself:
the first screen (the summary, the line cut short named, the failures first), the folder table
(its counts, a count's link to the list, folding, sorting), a filter by kind, the search by a
deck's name and by part of its folder, and paging; with no script error and nothing asked for
outside the page's files.

usage: page_scale_check.py PAGE.html REPORT.jsonl"""
import json
import os
import sys

from devtools import Browser, run_checks

page, report = sys.argv[1], sys.argv[2]
decks = []
for line in open(report):
    try:
        record = json.loads(line)
    except ValueError:
        continue
    if "source" in record:
        decks.append(record)


def folder_of(deck):
    return deck["source"].rsplit("/", 1)[0]


def losses(deck):
    return deck["status"] == "converted" and bool(deck.get("warnings"))


def kinds_of(deck):
    return {warning["kind"] for warning in deck.get("warnings", [])}


problems = []
browser = Browser()


def check(what, found, expected):
    if found != expected:
        problems.append("%s: %r, expected %r" % (what, found, expected))


def listed_after(action, hash_part):
    """Does the action, waits until the list shows the state it leads to; the list's line."""
    browser.evaluate(action)
    browser.wait_until("document.body.getAttribute('data-applied') === location.hash && "
                       "location.hash.indexOf(%s) >= 0" % json.dumps(hash_part))
    return browser.evaluate("document.getElementById('listed').textContent")


def rows(expression):
    return browser.evaluate("Array.from(document.querySelectorAll('#rows > tr')).map(r => %s)"
                            % expression)



def checks():
    browser.open("file://" + os.path.abspath(page))
    browser.wait_until("document.body.getAttribute('data-applied') !== null")
    # The first screen: the summary with the line cut short, the failures first.
    check("totals", browser.evaluate("document.querySelector('p.totals').textContent")
          .split(":")[0], "%d decks" % len(decks))
    left = browser.evaluate("Array.from(document.querySelectorAll('.left-out li')).map(li => li.textContent)")
    check("lines left out", [text.split(", ")[-1] for text in left],
          ["line %d: no JSON object" % (len(decks) // 2 + 2)])
    check("the list", browser.evaluate("document.getElementById('listed').textContent"),
          "Decks 1\u2013100 of {:,}".format(len(decks)))
    check("the first rows", set(rows("r.getAttribute('data-status')")), {"failed"})

    # The folder table: one top folder, unfolded, its counts those of the whole report.
    kinds = browser.evaluate("Array.from(document.querySelectorAll('th[data-fsort]')).map(th => th.textContent)")[5:]
    top = browser.evaluate("Array.from(document.querySelectorAll('#folder-rows > tr')[0].cells).map(c => c.textContent)")
    expected = [len(decks),
                sum(d["status"] == "converted" and not d.get("warnings") for d in decks),
                sum(losses(d) for d in decks), sum(d["status"] == "failed" for d in decks)]
    expected += [sum(kind in kinds_of(d) for d in decks) for kind in kinds]
    check("the top folder", top, ["\u25BE/archive"] + ["{:,}".format(n) for n in expected])
    shares = browser.evaluate("document.querySelectorAll('#folder-rows > tr').length")
    check("folders shown", shares, 1 + len({d["source"].split("/")[2] for d in decks}))

    # A count's link: the failures of one share, and only they.
    share = "share 50"
    failed_here = [d for d in decks if d["status"] == "failed" and "/%s/" % share in d["source"]]
    said = listed_after("""Array.from(document.querySelectorAll('#folder-rows > tr'))
        .find(tr => tr.cells[0].textContent.endsWith('%s')).cells[4].querySelector('a').click()""" % share,
                        "failed;folder=")
    check("a folder's failures", said, "Decks 1\u2013{0} of {0} in /archive/{1}show every folder"
          .format(len(failed_here), share) if len(failed_here) <= 100 else said)
    check("their rows", set(rows("r.getAttribute('data-status') + ' ' + r.querySelector('.folder').textContent.split('/')[2]")),
          {"failed " + share})

    # A kind of warning, across every folder.
    said = listed_after("location.hash = 'kind-fonts'", "kind-fonts")
    check("fonts", said, "Decks 1\u2013100 of {:,}".format(sum("fonts" in kinds_of(d) for d in decks)))
    check("fonts' rows", set(rows("r.getAttribute('data-kinds')")), {"fonts"})
    said = listed_after("document.querySelector('nav.pages button[data-to=next]').click()", "page=2")
    check("the second page", said.split(" of ")[0], "Decks 101\u2013200")

    # The search box: a deck by its name, and the decks of a folder by part of its path.
    name = decks[4242]["source"].rsplit("/", 1)[1]
    search = """{ const box = document.getElementById('search'); box.value = %s;
        box.dispatchEvent(new Event('input')); }"""
    listed_after("location.hash = 'all'", "all")
    said = listed_after(search % json.dumps(name), "search=")
    check("found by name", rows("r.cells[0].querySelector('a').textContent"), [name])
    part = "SHARE 13/sales/2016"
    said = listed_after(search % json.dumps(part), "search=SHARE")
    count = sum(part.lower() in d["source"].lower() for d in decks)
    check("found by folder", said.split(" whose")[0], "Decks 1\u2013{0} of {0}".format(count)
          if count <= 100 else "Decks 1\u2013100 of {:,}".format(count))

    # Folding the top folder leaves it alone; sorting by failures puts the two shares with them
    # first.
    browser.evaluate("document.querySelector('#folder-rows button.fold').click()")
    check("folded", browser.evaluate("document.querySelectorAll('#folder-rows > tr').length"), 1)
    browser.evaluate("document.querySelector('#folder-rows button.fold').click()")
    browser.evaluate("document.querySelector('th[data-fsort=\"3\"] button').click()")
    first = browser.evaluate("Array.from(document.querySelectorAll('#folder-rows > tr')).slice(1, 3).map(tr => tr.cells[0].textContent)")
    check("sorted by failures", sorted(first), ["\u25B8share 00", "\u25B8share 50"])


run_checks(browser, checks, problems)
