/*
 * Holds the look and the behaviour of a page whose rows are drawn in the browser from data
 * scripts. The script keeps its state in the address: a click or a typed search rewrites the hash,
 * the hash change runs apply(), which has listOf() filter and sort deck numbers, loads the row
 * files that one page of 100 needs, and builds table rows from them. A turn counter drops a
 * drawing that a later one has overtaken. Style and script depend on each other through class
 * names, data attributes and element ids, so a change to one side needs the other.
 */
#pragma once

// The styles and the script of the migration page, written into the page itself so that it
// fetches nothing: it works from a file, from a share and printed.
namespace tallowmere::page_assets {

// The script sets the states these rules select on: data-status and "warned" on a row, aria-sort
// on a heading, aria-current on a filter or folder. The words for an absent picture stand here
// alone: the script makes an empty "i" whose class (ns, np, lo) picks the text. Order matters
// where selectors weigh the same: the later white-space rule for the second column beats the
// earlier nowrap, so outcomes may wrap. The five column widths add up to 100%. Two pictures fit
// side by side because each takes 50% less .5em and adds a .5em margin.
inline constexpr const char* Style = R"css(
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #1a1a1a; }
h1 { font-size: 1.5em; margin: 0 0 .3em; }
dl.facts { display: grid; grid-template-columns: max-content auto; gap: .1em 1em; margin: 0 0 1em; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; word-break: break-all; }
div.left-out { color: #8a4b00; }
div.left-out p { margin: 0; }
div.left-out ul { margin: .2em 0 1em; word-break: break-all; }
nav.filters a { display: inline-block; margin: 0 .4em .4em 0; padding: .15em .6em; border: 1px solid #888;
  border-radius: 1em; color: inherit; text-decoration: none; }
nav.filters a[aria-current="true"] { background: #1a1a1a; color: #fff; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid #ccc; padding: .4em; text-align: left; vertical-align: top; }
/* The rows' table fits the window: its columns share the width, long names and warnings wrap
   anywhere, the pictures shrink with their column. */
#rows { overflow-wrap: anywhere; }
table.migration { table-layout: fixed; }
table.migration > thead th:nth-child(1) { width: 22%; }
table.migration > thead th:nth-child(2) { width: 11%; }
table.migration > thead th:nth-child(3) { width: 30%; }
table.migration > thead th:nth-child(4) { width: 13%; }
table.migration > thead th:nth-child(5) { width: 24%; }
th button { font: inherit; font-weight: bold; background: none; border: 0; padding: 0; cursor: pointer; }
th[aria-sort="ascending"] button::after { content: " \25B2"; }
th[aria-sort="descending"] button::after { content: " \25BC"; }
#rows .folder { color: #666; font-size: .85em; word-break: break-all; }
#rows > tr > td:nth-child(2) { white-space: nowrap; font-weight: bold; }
#rows > tr[data-status="failed"] > td:nth-child(2) { color: #b00020; }
#rows > tr.warned > td:nth-child(2) { color: #8a6d00; }
#rows > tr[data-status="converted"]:not(.warned) > td:nth-child(2) { color: #1b5e20; }
#rows ul { margin: 0; padding-left: 1.2em; }
table.receipt td, table.receipt th { border: 0; padding: 0 .5em 0 0; font-size: .85em; }
table.receipt .differs { font-weight: bold; font-style: italic; }
#rows img, #rows i { display: inline-block; box-sizing: border-box; width: calc(50% - .5em);
  max-width: 160px; margin-right: .5em; vertical-align: top; }
#rows > tr > td:nth-child(2) { white-space: normal; }
#rows table.receipt { overflow-wrap: normal; }
#rows img { height: auto; border: 1px solid #ccc; }
#rows i { font-size: .8em; color: #666; white-space: normal; }
#rows details.shown summary { cursor: pointer; color: #0b57d0; }
#rows details.shown figure { margin: .4em 0 0; }
#rows details.shown figcaption { font-size: .85em; color: #666; }
#rows details.shown img { width: calc(50% - .3em); max-width: none; margin: 0 .3em 0 0; }
#rows details.shown img.stored { margin-right: 0; }
#rows i.ns::after { content: "no picture in the deck"; }
#rows i.np::after { content: "no preview: converted with --no-preview"; }
@media print { nav.filters, th button::after { display: none; } tr[hidden] { display: none; } }
h2 { font-size: 1.2em; margin: 1.2em 0 .4em; }
/* The folder table scrolls in a box of its own, so that the decks that need acting on are on
   the first screen too. */
div.folder-box { max-height: 16em; overflow: auto; display: inline-block; max-width: 100%; border-bottom: 1px solid #ccc; }
table.folders { width: auto; }
table.folders thead th { position: sticky; top: 0; background: #fff; }
table.folders td:not(:first-child), table.folders th:not(:first-child) { text-align: right; }
table.folders td:first-child { white-space: nowrap; }
table.folders button.fold { font: inherit; border: 0; background: none; cursor: pointer; width: 1.4em; padding: 0; }
table.folders span.leaf { display: inline-block; width: 1.4em; }
table.folders tr[aria-current="true"] { background: #eef3fd; }
#search { width: 100%; max-width: 40em; box-sizing: border-box; padding: .3em .5em; margin: 0 0 .6em; font: inherit; }
nav.pages { margin: .4em 0; }
nav.pages button { font: inherit; margin-right: .3em; }
nav.pages .at { margin: 0 .6em; }
#listed { margin: .3em 0; color: #444; }
#listed a { margin-left: .5em; }
#rows i.lo::after { content: "picture left out: see the summary above"; }
@media print { #search, nav.pages, table.folders button.fold { display: none; }
  div.folder-box { max-height: none; overflow: visible; } }
)css";

// Must run before any data file and before Script, which reads tree and index once as it starts;
// running it again would drop the parts already loaded. An empty place in rows or names means "not
// loaded yet". Deck 1234 is item 234 of rows[2], since a part holds 500 rows. In the index, ranks
// is a string with one character per deck, "0" being rank 0, and a kinds value of 5 sets kinds 0
// and 2. Folders must list parents before children, with "e" one past a folder's last descendant,
// because paths and the folder filter rely on that order.
inline constexpr const char* Start = R"js(var tallowmere = { rows: [], names: [] };)js";

// The page's script: the folder table, the search and the list of decks, drawn from the data
// files beside the page (tallowmere.tree, .index, .rows[N], .names[N]). Every text
// goes in as text: nothing of a report becomes markup.
inline constexpr const char* Script = R"js(
(function () {
  "use strict";
  var T = window.tallowmere, index = T.index, folders = T.tree.folders, kinds = T.tree.kinds;
  var count = index.ranks.length, rowsPerPart = 500, namesPerPart = 50000, perPage = 100;
  var dataFolder = document.getElementById("index-data").getAttribute("data-folder");
  var outcomes = ["failed", "converted-with-losses", "converted", "converted", "up-to-date",
                  "to-convert", "skipped", "not-done"];
  var body = document.getElementById("rows");

  // Each folder's whole path, lower-cased for the search.
  var paths = [];
  folders.forEach(function (folder, place) {
    var parent = folder.p >= 0 ? paths[folder.p] : "";
    paths.push(parent === "" ? folder.n : parent.replace(/\/$/, "") + "/" + folder.n);
  });
  var lowerPaths = paths.map(function (path) { return path.toLowerCase(); });
  function link(path) {
    return path.split("/").map(encodeURIComponent).join("/");
  }
  function element(tag, attributes, content) {
    var made = document.createElement(tag);
    for (var name in attributes) made.setAttribute(name, attributes[name]);
    (content || []).forEach(function (part) { if (part !== null) made.append(part); });
    return made;
  }

  // The state, in the address: the filter first, then "sort=", "order=", "folder=", "search=",
  // "page=", each part escaped.
  function state() {
    var parts = location.hash.slice(1).split(";").map(function (part) {
      try { return decodeURIComponent(part); } catch (error) { return part; }
    });
    var now = { filter: parts[0] || "all", sort: null, order: "ascending", folder: -1,
                search: "", page: 1 };
    for (var i = 1; i < parts.length; i++) {
      var at = parts[i].indexOf("="), key = parts[i].slice(0, at), value = parts[i].slice(at + 1);
      if (key === "sort" && keys[value]) now.sort = value;
      if (key === "order" && value === "descending") now.order = value;
      if (key === "folder" && Number(value) >= 0 && Number(value) < folders.length) now.folder = Number(value);
      if (key === "search") now.search = value;
      if (key === "page" && Number(value) >= 1) now.page = Math.floor(Number(value));
    }
    return now;
  }
  function address(now) {
    var parts = [encodeURIComponent(now.filter)];
    if (now.sort) parts.push("sort=" + now.sort, "order=" + now.order);
    if (now.folder >= 0) parts.push("folder=" + now.folder);
    if (now.search) parts.push("search=" + encodeURIComponent(now.search));
    if (now.page > 1) parts.push("page=" + now.page);
    return "#" + parts.join(";");
  }
  function go(change) {
    var now = state();
    for (var key in change) now[key] = change[key];
    location.hash = address(now);
  }

  function test(filter) {
    var rank = function (i) { return index.ranks.charCodeAt(i) - 48; };
    if (filter === "all") return null;
    if (filter === "warnings") return function (i) { return index.warnings[i] > 0; };
    if (filter === "losses") return function (i) { var r = rank(i); return r === 1 || r === 2; };
    if (filter === "clean") return function (i) { return rank(i) === 3; };
    if (filter.indexOf("kind-") === 0) {
      var bit = kinds.indexOf(filter.slice(5));
      return function (i) { return bit >= 0 && (index.kinds[i] >> bit & 1) === 1; };
    }
    return function (i) { return outcomes[rank(i)] === filter; };
  }

  // Loads the data files not loaded yet, then goes on.
  function load(files, then) {
    var waiting = files.length;
    if (waiting === 0) return then();
    files.forEach(function (file) {
      var script = document.createElement("script");
      script.src = dataFolder + "/" + file;
      script.onload = script.onerror = function () { if (--waiting === 0) then(); };
      document.head.appendChild(script);
    });
  }
  var lowerNames = null;
  function withNames(then) {
    if (lowerNames) return then();
    var missing = [];
    for (var part = 0; part * namesPerPart < count; part++)
      if (!T.names[part]) missing.push("names-" + part + ".js");
    load(missing, function () {
      lowerNames = [];
      for (var part = 0; part * namesPerPart < count; part++)
        (T.names[part] || []).forEach(function (name) { lowerNames.push(name.toLowerCase()); });
      then();
    });
  }

  var keys = {
    name: function (i) { return lowerNames[i]; },
    outcome: function (i) { return index.ranks.charCodeAt(i); },
    warnings: function (i) { return index.warnings[i]; }
  };
  var listed = { key: null, list: null };
  // The rows the state lists, in its order (kept while only the page changes).
  function listOf(now, then) {
    var key = [now.filter, now.sort, now.order, now.folder, now.search].join("\n");
    if (listed.key === key) return then(listed.list);
    var named = now.search !== "" || now.sort === "name";
    (named ? withNames : function (go) { go(); })(function () {
      var keep = test(now.filter), list = new Int32Array(count), found = 0;
      var low = now.folder >= 0 ? now.folder : 0;
      var high = now.folder >= 0 ? folders[now.folder].e : folders.length;
      var search = now.search.toLowerCase(), inFolder = null;
      if (search) inFolder = lowerPaths.map(function (path) { return path.indexOf(search) >= 0; });
      for (var i = 0; i < count; i++) {
        var folder = index.folders[i];
        if (folder < low || folder >= high) continue;
        if (keep && !keep(i)) continue;
        if (search && !inFolder[folder] && lowerNames[i].indexOf(search) < 0) continue;
        list[found++] = i;
      }
      list = list.subarray(0, found);
      if (now.sort) {
        var sortKey = keys[now.sort], sign = now.order === "descending" ? -1 : 1;
        list = Int32Array.from(list).sort(function (a, b) {
          var x = sortKey(a), y = sortKey(b);
          return x < y ? -sign : x > y ? sign : a - b;
        });
      }
      listed = { key: key, list: list };
      then(list);
    });
  }

  function pictureCell(cell, which) {
    if (cell.a) return element("img", { loading: "lazy", src: cell.a, alt: which });
    if (cell.u) return element("i", {}, [cell.u]);
    return element("i", { "class": cell.m });
  }
  function row(i) {
    var r = T.rows[Math.floor(i / rowsPerPart)][i % rowsPerPart];
    var folder = folders[index.folders[i]];
    var place = folder.l === "" || folder.l === "." ? "" : link(folder.l) + "/";
    var name = [element("a", { href: place + encodeURIComponent(r.n) }, [r.n]),
                element("div", { "class": "folder" }, [r.b || paths[index.folders[i]]])];
    if (r.o) name.push("\u2192 ", element("a", { href: link(r.o) }, [r.o.split("/").pop()]));
    var what = [];
    if (r.e) what.push(element("p", {}, [r.e]));
    if (r.i) what.push(element("ul", {}, r.i.map(function (text) { return element("li", {}, [text]); })));
    if (r.v) {
      var figures = [element("summary", {}, [r.v.t])];
      r.v.f.forEach(function (slide) {
        var picture = function (address, side, said) {
          return element("a", { href: address }, [element("img", { loading: "lazy", src: address,
            "class": side, alt: "slide " + slide[0] + said })]);
        };
        figures.push(element("figure", { "data-slide": slide[0] }, [
          element("figcaption", {}, ["Slide " + slide[0] + ": as read | as stored"]),
          picture(slide[1], "read", " as read"), picture(slide[2], "stored", " as stored")]));
      });
      what.push(element("details", { "class": "shown", open: "" }, figures));
    }
    var content = [];
    if (r.c) {
      var lines = [element("tr", {}, [element("th"), element("th", {}, ["source"]), element("th", {}, ["result"])])];
      r.c.forEach(function (line) {
        var differs = line[1] >= 0 && line[1] !== line[2];
        lines.push(element("tr", differs ? { "class": "differs" } : {}, [element("td", {}, [line[0]]),
          element("td", {}, [line[1] < 0 ? "?" : String(line[1])]), element("td", {}, [String(line[2])])]));
      });
      content.push(element("table", { "class": "receipt" }, lines));
    }
    var pictures = r.p ? [pictureCell(r.p[0], "source"), pictureCell(r.p[1], "result")] : [];
    var attributes = { "data-status": r.s, "data-warnings": index.warnings[i],
                       "data-rank": index.ranks.charCodeAt(i) - 48 };
    if (r.k) { attributes["data-kinds"] = r.k.join(" "); attributes["class"] = "warned"; }
    return element("tr", attributes, [element("td", {}, name), element("td", {}, [r.t]),
      element("td", {}, what), element("td", {}, content), element("td", {}, pictures)]);
  }

  var applying = 0;
  function apply() {
    var now = state(), turn = ++applying;
    // The box shows the search of the address, unless a person is typing in it.
    var box = document.getElementById("search");
    if (document.activeElement !== box) box.value = now.search;
    listOf(now, function (list) {
      var pages = Math.max(1, Math.ceil(list.length / perPage));
      var page = Math.min(now.page, pages), first = (page - 1) * perPage;
      var shown = Array.prototype.slice.call(list.subarray(first, first + perPage));
      var parts = [];
      shown.forEach(function (i) {
        var part = Math.floor(i / rowsPerPart);
        if (!T.rows[part] && parts.indexOf(part) < 0) parts.push(part);
      });
      load(parts.map(function (part) { return "rows-" + part + ".js"; }), function () {
        if (turn !== applying) return;
        body.replaceChildren.apply(body, shown.filter(function (i) {
          return T.rows[Math.floor(i / rowsPerPart)];
        }).map(row));
        var said = list.length === 0 ? "No deck" :
          "Decks " + (first + 1).toLocaleString("en") + "\u2013" + (first + shown.length).toLocaleString("en") +
          " of " + list.length.toLocaleString("en");
        var note = [said];
        if (now.folder >= 0) note.push(" in " + paths[now.folder]);
        if (now.search) note.push(" whose path holds \u201c" + now.search + "\u201d");
        if (now.folder >= 0 || now.search) {
          var clear = element("a", { href: "#" }, ["show every folder"]);
          clear.addEventListener("click", function (event) {
            event.preventDefault();
            go({ folder: -1, search: "", page: 1 });
          });
          note.push(clear);
        }
        document.getElementById("listed").replaceChildren.apply(document.getElementById("listed"), note);
        document.querySelectorAll("nav.pages .at").forEach(function (at) {
          at.textContent = "page " + page + " of " + pages;
        });
        document.querySelectorAll("nav.pages button").forEach(function (button) {
          var to = button.getAttribute("data-to");
          button.disabled = (to === "first" || to === "previous") ? page === 1 : page === pages;
          button.onclick = function () {
            go({ page: to === "first" ? 1 : to === "previous" ? page - 1 : to === "next" ? page + 1 : pages });
          };
        });
        document.querySelectorAll("th[data-sort]").forEach(function (th) {
          if (th.getAttribute("data-sort") === now.sort) th.setAttribute("aria-sort", now.order);
          else th.removeAttribute("aria-sort");
        });
        document.querySelectorAll("nav.filters a").forEach(function (a) {
          a.setAttribute("aria-current", a.getAttribute("href") === "#" + now.filter ? "true" : "false");
        });
        document.querySelectorAll("table.folders tbody tr").forEach(function (tr) {
          tr.setAttribute("aria-current", Number(tr.getAttribute("data-folder")) === now.folder ? "true" : "false");
        });
        document.body.setAttribute("data-applied", location.hash);
      });
    });
  }

  // The folder table: a tree, folded, each folder's children in the order chosen.
  var children = folders.map(function () { return []; }), tops = [];
  folders.forEach(function (folder, place) { (folder.p >= 0 ? children[folder.p] : tops).push(place); });
  var open = {}, folderSort = { key: null, sign: 1 };
  if (tops.length === 1) open[tops[0]] = true;
  var columnFilters = ["all", "clean", "losses", "failed"];
  function drawFolders() {
    var drawn = [];
    function walk(places, depth) {
      places = places.slice();
      if (folderSort.key !== null) {
        var key = folderSort.key, sign = folderSort.sign;
        places.sort(function (a, b) {
          var x = key === "name" ? folders[a].n.toLowerCase() : folders[a].c[key] || 0;
          var y = key === "name" ? folders[b].n.toLowerCase() : folders[b].c[key] || 0;
          return x < y ? -sign : x > y ? sign : a - b;
        });
      }
      places.forEach(function (place) {
        var folder = folders[place], inside = children[place].length > 0;
        var toggle = inside ? element("button", { type: "button", "class": "fold",
          "aria-expanded": open[place] ? "true" : "false", "aria-label": (open[place] ? "Fold " : "Unfold ") + folder.n },
          [open[place] ? "\u25BE" : "\u25B8"]) : element("span", { "class": "leaf" });
        if (inside) toggle.addEventListener("click", function () { open[place] = !open[place]; drawFolders(); });
        var cells = [element("td", { style: "padding-left:" + (depth * 1.2 + .4) + "em" }, [toggle, folder.n])];
        var columns = 4 + kinds.length;
        for (var column = 0; column < columns; column++) {
          var value = folder.c[column] || 0;
          var filter = column < 4 ? columnFilters[column] : "kind-" + kinds[column - 4];
          cells.push(element("td", {}, [value === 0 ? "0" : element("a", {
            href: address({ filter: filter, sort: null, order: "ascending", folder: place, search: "", page: 1 }) },
            [value.toLocaleString("en")])]));
        }
        drawn.push(element("tr", { "data-folder": place }, cells));
        if (inside && open[place]) walk(children[place], depth + 1);
      });
    }
    walk(tops, 0);
    var table = document.getElementById("folder-rows");
    table.replaceChildren.apply(table, drawn);
    var now = state();
    drawn.forEach(function (tr) {
      tr.setAttribute("aria-current", Number(tr.getAttribute("data-folder")) === now.folder ? "true" : "false");
    });
  }
  document.querySelectorAll("th[data-fsort] button").forEach(function (button) {
    button.addEventListener("click", function () {
      var key = button.parentNode.getAttribute("data-fsort");
      key = key === "name" ? key : Number(key);
      // Names from A, counts from the most.
      folderSort = { key: key, sign: folderSort.key === key ? -folderSort.sign : key === "name" ? 1 : -1 };
      document.querySelectorAll("th[data-fsort]").forEach(function (th) {
        if (th === button.parentNode) th.setAttribute("aria-sort", folderSort.sign > 0 ? "ascending" : "descending");
        else th.removeAttribute("aria-sort");
      });
      drawFolders();
    });
  });

  document.querySelectorAll("th[data-sort] button").forEach(function (button) {
    button.addEventListener("click", function () {
      var now = state(), key = button.parentNode.getAttribute("data-sort");
      go({ sort: key, order: now.sort === key && now.order === "ascending" ? "descending" : "ascending", page: 1 });
    });
  });
  document.querySelectorAll("nav.filters a").forEach(function (a) {
    a.addEventListener("click", function (event) {
      event.preventDefault();
      go({ filter: a.getAttribute("href").slice(1), page: 1 });
    });
  });
  var typing = null;
  document.getElementById("search").addEventListener("input", function (event) {
    clearTimeout(typing);
    typing = setTimeout(function () { go({ search: event.target.value, page: 1 }); }, 250);
  });
  window.addEventListener("hashchange", apply);
  drawFolders();
  apply();
  // The names the search looks through, loaded a part at a time once the page is drawn, so that
  // the first search finds them there.
  (function loadNames(part) {
    if (lowerNames || part * namesPerPart >= count) return;
    setTimeout(function () {
      if (T.names[part]) return loadNames(part + 1);
      load(["names-" + part + ".js"], function () { loadNames(part + 1); });
    }, 50);
  })(0);
})();
)js";

} // namespace tallowmere::page_assets
