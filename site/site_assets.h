// The site's style sheet and its one script, the filter of the index page.
#pragma once

namespace site {

inline constexpr const char* kSiteCss =
    R"(body { font: 15px/1.45 system-ui, sans-serif; margin: 0 auto; max-width: 72rem;
  padding: 0 1.2rem 3rem; color: #1d2330; background: #fff; }
h1 { font-size: 1.6rem; margin: 1rem 0 .2rem; }
h2 { font-size: 1.15rem; margin: 1.6rem 0 .4rem; border-bottom: 1px solid #dde3ec; }
h3 { font-size: 1rem; margin: 1rem 0 .2rem; font-family: ui-monospace, monospace; }
a { color: #2a5db0; }
nav { margin-top: .8rem; font-size: .9rem; }
.quiet, small { color: #667085; }
.counts { color: #444c5c; }
.error { color: #a12a2a; }
#filter { font-size: 1rem; padding: .35rem .5rem; width: 24rem; max-width: 100%; }
/* Sections off the screen are neither laid out nor painted: an index of 20,000 use cases opens and
   filters at the speed of the few on the screen. */
.package { content-visibility: auto; contain-intrinsic-size: auto 20rem; }
.package ul { margin: .2rem 0; }
table { border-collapse: collapse; margin: .4rem 0; }
th, td { border: 1px solid #dde3ec; padding: .25rem .5rem; text-align: left; vertical-align: top; }
thead th { background: #f3f6fa; }
.matrix td.in { text-align: center; color: #2a5db0; }
.matrix th.column { writing-mode: vertical-rl; transform: rotate(180deg); font-weight: normal; }
figure.diagram { margin: .4rem 0; overflow: auto; border: 1px solid #dde3ec; padding: .4rem; }
figure.diagram svg { max-width: 100%; height: auto; }
details summary { cursor: pointer; }
)";

inline constexpr const char* kFilterScript =
    R"(// Narrows the index to the use cases whose label holds every word typed, letter case aside.
(function () {
  'use strict';
  var box = document.getElementById('filter');
  var shown = document.getElementById('shown');
  var sections = Array.prototype.slice.call(document.querySelectorAll('.package'));
  var items = [];
  sections.forEach(function (section, s) {
    section.querySelectorAll('li').forEach(function (li) {
      items.push({ li: li, text: li.firstChild.textContent.toLowerCase(), section: s });
    });
  });
  function apply() {
    var words = box.value.toLowerCase().split(/\s+/).filter(Boolean);
    var inSection = sections.map(function () { return 0; });
    var count = 0;
    items.forEach(function (item) {
      var match = words.every(function (word) { return item.text.indexOf(word) >= 0; });
      if (item.li.hidden === match) item.li.hidden = !match;
      if (match) { count++; inSection[item.section]++; }
    });
    sections.forEach(function (section, s) {
      var hide = inSection[s] === 0;
      if (section.hidden !== hide) section.hidden = hide;
    });
    shown.textContent = count + ' of ' + items.length + ' shown';
  }
  box.addEventListener('input', apply);
  apply();
})();
)";

}  // namespace site
