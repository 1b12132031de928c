#pragma once

// The styles and the script of the migration page, written into the page itself so that it
// fetches nothing: it works from a file, from a share and printed.
namespace tallowmere::page_assets {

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
)css";

inline constexpr const char* Script = R"js(
(function () {
  "use strict";
  var body = document.querySelector("#rows");
  var rows = Array.prototype.slice.call(body.rows);
  rows.forEach(function (row, index) { row.listed = index; });
  function matches(row, filter) {
    var status = row.getAttribute("data-status");
    var warnings = Number(row.getAttribute("data-warnings"));
    if (filter === "all") return true;
    if (filter === "warnings") return warnings > 0;
    if (filter === "clean") return status === "converted" && warnings === 0;
    if (filter.indexOf("kind-") === 0)
      return (" " + (row.getAttribute("data-kinds") || "") + " ").indexOf(" " + filter.slice(5) + " ") >= 0;
    return status === filter;
  }
  var keys = {
    name: function (row) { return row.cells[0].querySelector("a").textContent.toLowerCase(); },
    outcome: function (row) { return Number(row.getAttribute("data-rank")); },
    warnings: function (row) { return Number(row.getAttribute("data-warnings")); }
  };
  function state() {
    var parts = decodeURIComponent(location.hash.slice(1)).split(";");
    var filter = parts[0] || "all";
    var sort = null, order = "ascending";
    for (var i = 1; i < parts.length; i++) {
      var pair = parts[i].split("=");
      if (pair[0] === "sort" && keys[pair[1]]) sort = pair[1];
      if (pair[0] === "order" && pair[1] === "descending") order = "descending";
    }
    return { filter: filter, sort: sort, order: order };
  }
  function apply() {
    var now = state();
    rows.forEach(function (row) {
      if (matches(row, now.filter)) row.removeAttribute("hidden");
      else row.setAttribute("hidden", "");
    });
    var sorted = rows.slice();
    if (now.sort) {
      var key = keys[now.sort], sign = now.order === "descending" ? -1 : 1;
      sorted.sort(function (a, b) {
        var x = key(a), y = key(b);
        if (x < y) return -sign;
        if (x > y) return sign;
        return a.listed - b.listed;
      });
    }
    sorted.forEach(function (row) { body.appendChild(row); });
    document.querySelectorAll("th[data-sort]").forEach(function (th) {
      if (th.getAttribute("data-sort") === now.sort) th.setAttribute("aria-sort", now.order);
      else th.removeAttribute("aria-sort");
    });
    document.querySelectorAll("nav.filters a").forEach(function (link) {
      link.setAttribute("aria-current", link.getAttribute("href") === "#" + now.filter ? "true" : "false");
    });
  }
  document.querySelectorAll("th[data-sort] button").forEach(function (button) {
    button.addEventListener("click", function () {
      var now = state(), key = button.parentNode.getAttribute("data-sort");
      var order = now.sort === key && now.order === "ascending" ? "descending" : "ascending";
      location.hash = now.filter + ";sort=" + key + ";order=" + order;
    });
  });
  document.querySelectorAll("nav.filters a").forEach(function (link) {
    link.addEventListener("click", function (event) {
      event.preventDefault();
      var now = state();
      location.hash = link.getAttribute("href").slice(1) +
        (now.sort ? ";sort=" + now.sort + ";order=" + now.order : "");
    });
  });
  window.addEventListener("hashchange", apply);
  apply();
})();
)js";

} // namespace tallowmere::page_assets
