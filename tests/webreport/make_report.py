"""Writes a JSON report of a large migration, as the shares of a sharded run give it together:
COUNT lines of decks in 100 shares, each with folders a few levels deep, most converted with
what the deck and its result hold slide by slide, one in 50 failed, one in 7 with warnings of
four kinds, a few up to date and skipped; and in the middle one line cut short, as a killed run
leaves it. The same COUNT gives the same report.

usage: make_report.py COUNT REPORT.jsonl"""
import json
import random
import sys

count, path = int(sys.argv[1]), sys.argv[2]
random.seed(count)
kinds = [("fonts", "Fonts not installed here are shown with fonts of other widths: Calibri."),
         ("smartart", "1 SmartArt diagram is flattened into plain shapes."),
         ("media", "1 sound is not kept: the result plays none."),
         ("looks-different", "1 slide looks different once stored.")]
with open(path, "w") as report:
    for deck in range(count):
        share = deck % 100
        folder = "/archive/share %02d/%s/%d/q%d" % (share, ("talks", "sales", "training")[deck % 3],
                                                   2015 + deck % 7, deck % 4 + 1)
        slides = 4 + deck % 9
        per_slide = [{"shapes": 3 + n % 4, "text-lines": 6 + n % 5} for n in range(slides)]
        content = {"slides": slides, "shapes": sum(s["shapes"] for s in per_slide),
                   "text-lines": sum(s["text-lines"] for s in per_slide), "pictures": 0,
                   "charts": 0, "tables": 0, "objects": 0, "media": 0, "per-slide": per_slide}
        line = {"source": "%s/deck %d.pptx" % (folder, deck),
                "output": "/converted%s/deck %d.odp" % (folder, deck),
                "status": "converted", "attempts": 1, "seconds": round(random.uniform(0.5, 9), 3),
                "slides": slides, "content": {"source": content, "result": content},
                "looks": [1] * slides}
        if deck % 50 == 0:
            line = {"source": line["source"], "status": "failed", "attempts": 1,
                    "error": "The presentation is password-protected: it cannot be opened."}
        elif deck % 7 == 0:
            kind, text = kinds[deck % 4]
            line["warnings"] = [{"kind": kind, "text": text, "slides": [1 + deck % slides]}]
        elif deck % 97 == 0:
            line = {"source": line["source"], "output": line["output"], "status": "up-to-date"}
        elif deck % 499 == 0:
            line = {"source": line["source"], "status": "skipped",
                    "reason": "a link to a deck outside the tree"}
        report.write(json.dumps(line, separators=(",", ":")) + "\n")
        if deck == count // 2:
            report.write('{"source":"/archive/cut.pptx","sta\n')
    report.write(json.dumps({"summary": True, "converted": count, "seconds": 3600.0}) + "\n")
