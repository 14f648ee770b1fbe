// The site's style sheet and its one script, the filter of the index page.
#pragma once

namespace site {

// Holds the site's look and its index behaviour as two raw string literals, tied to each other by
// class names and ids. The script creates the .block elements and moves the .package sections into
// them, so renaming a class or id in one text means renaming it in the other and in the page
// markup. The 20rem placeholder height of .package is repeated in the script, which multiplies it
// by the sections shown in a block; .block has no size here because the script sets it inline.
// Both literals end at the first closing parenthesis followed by a double quote, so neither text
// may contain that pair.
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
   filters at the speed of the few on the screen. The script puts them in blocks of a few dozen,
   skipped whole in the same way: a list shown again costs the browser a hundred blocks, not
   thousands of sections. */
.package { content-visibility: auto; contain-intrinsic-size: auto 20rem; }
.block { content-visibility: auto; }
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

// Sections are merged by data-package: a later one with a known key gives its items to the first
// one's list and is itself dropped. A section's index fixes its block, index 32 opening the
// second, so sections may not be reordered or removed. Matching reads only the first child of each
// li, which must therefore hold the label. An empty box gives no words and matches everything.
// Three sections shown make a block 60rem high. ucpIndexPiece must exist before the piece scripts
// are added, and it reapplies the filter, so text typed early also narrows late arrivals. A failed
// piece keeps the pending message, since arrived never reaches pieces.
inline constexpr const char* kFilterScript =
    R"(// Narrows the index to the use cases whose label holds every word typed, letter case aside.
// A long index comes in pieces: the page holds the first use cases and index/N.js the others,
// each handing its sections to ucpIndexPiece as it arrives; the filter takes them in too.
(function () {
  'use strict';
  var box = document.getElementById('filter');
  var shown = document.getElementById('shown');
  var list = document.getElementById('use-cases');
  // Sections in blocks of this many (see site.css).
  var sectionsPerBlock = 32;
  var blocks = [];
  var sections = [];
  var sectionOf = {};
  var items = [];
  function take(section) {
    var key = section.getAttribute('data-package');
    var s = sectionOf[key];
    if (s === undefined) {
      s = sectionOf[key] = sections.length;
      if (s % sectionsPerBlock === 0) {
        var block = document.createElement('div');
        block.className = 'block';
        list.appendChild(block);
        blocks.push(block);
      }
      sections.push(section);
      blocks[blocks.length - 1].appendChild(section);
    }
    var into = sections[s].querySelector('ul');
    section.querySelectorAll('li').forEach(function (li) {
      if (li.parentNode !== into) into.appendChild(li);
      items.push({ li: li, text: li.firstChild.textContent.toLowerCase(), section: s });
    });
  }
  // Each change of an element costs the browser its style: a use case in a section that is hidden
  // is left as it is, so that a filter and its undoing touch no more than they show.
  function apply() {
    var words = box.value.toLowerCase().split(/\s+/).filter(Boolean);
    var inSection = sections.map(function () { return 0; });
    var matches = items.map(function (item) {
      var match = words.every(function (word) { return item.text.indexOf(word) >= 0; });
      if (match) inSection[item.section]++;
      return match;
    });
    var count = 0;
    items.forEach(function (item, i) {
      if (inSection[item.section] === 0) return;
      if (item.li.hidden === matches[i]) item.li.hidden = !matches[i];
      if (matches[i]) count++;
    });
    var inBlock = blocks.map(function () { return 0; });
    sections.forEach(function (section, s) {
      var hide = inSection[s] === 0;
      if (section.hidden !== hide) section.hidden = hide;
      if (!hide) inBlock[Math.floor(s / sectionsPerBlock)]++;
    });
    // A block off the screen is as high as its sections shown would be off the screen (20rem).
    blocks.forEach(function (block, b) {
      var hide = inBlock[b] === 0;
      if (block.hidden !== hide) block.hidden = hide;
      var size = inBlock[b] * 20 + 'rem';
      if (!hide && block.style.containIntrinsicSize !== size) block.style.containIntrinsicSize = size;
    });
    shown.textContent = count + ' of ' + items.length + ' shown';
  }
  Array.prototype.slice.call(list.querySelectorAll('.package')).forEach(take);
  var pieces = Number(list.getAttribute('data-pieces')) || 0;
  var arrived = 0;
  window.ucpIndexPiece = function (html) {
    var parsed = document.createElement('template');
    parsed.innerHTML = html;
    Array.prototype.slice.call(parsed.content.querySelectorAll('.package')).forEach(take);
    if (++arrived === pieces) {
      var pending = document.getElementById('pending');
      if (pending) pending.remove();
    }
    apply();
  };
  // Scripts added by a script do not hold the page back; in order, each adds to the list.
  for (var i = 1; i <= pieces; i++) {
    var script = document.createElement('script');
    script.src = 'index/' + i + '.js';
    script.async = false;
    script.onerror = function () {
      document.getElementById('pending').textContent =
        'Part of the list is missing: ' + this.getAttribute('src') + ' cannot be read.';
    };
    document.head.appendChild(script);
  }
  box.addEventListener('input', apply);
  apply();
})();
)";

}  // namespace site
