// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

#include "web_page.hpp"

#include <string>

#include "status_colours.hpp"
#include "tree/svg_pictures.hpp"

namespace vantrelo_arm_tools
{
namespace tree
{

// Keeps the browser page, its script and its style sheet in memory as text. The web view fills the
// placeholders of the markup for each request, and the script then polls state.json and gives each
// tree node a new class. The style sheet turns those classes into colours, so element ids and
// class names must agree across the three texts and the tree picture. The markup has no inline
// script or style, because the view's security policy admits only those loaded from its own
// address.
const char * const kPageHtml = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>@TITLE@</title>
<link rel="stylesheet" href="app.css">
<script src="app.js" defer></script>
</head>
<body>
<header><h1>@TITLE@</h1><span id="run">&nbsp;</span> <span id="problem"></span></header>
<main>
<section id="tree-pane">@TREE@</section>
<aside><h2>Blackboard</h2><table id="blackboard"><thead><tr><th>key</th><th>value</th></tr></thead><tbody></tbody></table></aside>
</main>
<section id="timeline-pane"><h2>Runs</h2><img id="timeline" alt="timeline of the runs" src="timeline.svg"></section>
</body>
</html>
)html";

// Each refresh() arms the next one 200 ms after it has finished, so one state request runs at a
// time, and a failed one is simply tried again. Entry i of state.nodes recolours the element with
// id "n" + i, so the picture and the JSON must list nodes in the same order. A new version, say 4
// to 5, sets lastTimeline to 0, which gets the timeline past its one-second limit at once. The
// timeline loads in a detached image first, so a failed load leaves the old picture standing.
const char * const kPageScript = R"js('use strict';
let treeId = null;
let version = -1;
let lastTimeline = 0;

function showEntries(entries) {
  const body = document.querySelector('#blackboard tbody');
  const rows = [];
  for (const [key, value] of entries) {
    const row = document.createElement('tr');
    const k = document.createElement('td');
    const v = document.createElement('td');
    k.textContent = key;
    v.textContent = value;
    row.append(k, v);
    rows.push(row);
  }
  body.replaceChildren(...rows);
}

// Once a second at most: while a run goes on its bars grow even when no
// status changes (an arm holding still).
function refreshTimeline() {
  const now = Date.now();
  if (now - lastTimeline < 1000) {
    return;
  }
  lastTimeline = now;
  const next = new Image();
  next.onload = () => { document.getElementById('timeline').src = next.src; };
  next.src = 'timeline.svg?v=' + version + '&t=' + now;
}

async function refresh() {
  try {
    const reply = await fetch('state.json', {cache: 'no-store'});
    const state = await reply.json();
    if (treeId !== null && state.tree_id !== treeId) {
      location.reload();
      return;
    }
    treeId = state.tree_id;
    document.getElementById('run').textContent = state.run;
    document.getElementById('problem').textContent = state.problem;
    state.nodes.forEach((cls, i) => {
      const node = document.getElementById('n' + i);
      if (node) {
        node.setAttribute('class', 'node ' + cls);
      }
    });
    if (state.version !== version) {
      version = state.version;
      showEntries(state.entries);
      lastTimeline = 0;
    }
    if (state.running || lastTimeline === 0) {
      refreshTimeline();
    }
    document.body.dataset.version = String(state.version);
  } catch (error) {
    document.getElementById('problem').textContent = 'armctl tree does not answer';
  }
  setTimeout(refresh, 200);
}

refresh();
)js";

namespace
{

const char * const kStyleBeforeStatuses =
  R"css(body { font-family: sans-serif; margin: 0.5em 1em; color: #222; }
header h1 { font-size: 1.2em; display: inline; margin-right: 1em; }
#problem { color: #d33c3c; font-weight: bold; }
main { display: flex; gap: 1em; align-items: flex-start; }
#tree-pane { flex: 1 1 auto; overflow: auto; }
#tree-pane svg { max-width: 100%; height: auto; }
aside { flex: 0 0 24em; font-size: 0.85em; }
aside table { border-collapse: collapse; width: 100%; }
aside td, aside th { border-bottom: 1px solid #ddd; padding: 1px 4px; text-align: left;
  word-break: break-all; vertical-align: top; }
h2 { font-size: 1em; margin: 0.4em 0; }
#timeline { max-width: 100%; }
.node rect { fill: #f4f4f4; stroke: #999; stroke-width: 1.5; }
)css";

// These rules come last on purpose: where two selectors are equally specific, the later one wins.
// A node with both st-success and reset thus gets the dark text of .reset, not white.
const char * const kStyleAfterStatuses =
  R"css(.node.st-running rect { stroke-width: 3; }
.node.reset rect { fill-opacity: 0.35; stroke-dasharray: 4 2; }
.node.st-success text, .node.st-failure text { fill: #fff; }
.node.reset text { fill: #222; }
.node .type { fill: #555; }
)css";

// Runs while kPageStyle is initialised, before main().
std::string status_rules()
{
  std::string rules;
  for (const auto & colours : kStatusColours) {
    // The web view takes the class names in state.json from status_class() too, so these selectors
    // match what the script sets on the nodes.
    rules += ".node." + status_class(NodeStatus{colours.status, false}) +
             " rect { fill: " + colours.box_fill + ";";
    // Without a stroke of its own the box keeps the #999 from ".node rect".
    if (colours.box_stroke != nullptr) {
      rules += std::string(" stroke: ") + colours.box_stroke + ";";
    }
    rules += " }\n";
  }
  return rules;
}

}  // namespace

// Built once at start-up from the colour table; served as it is.
const std::string kPageStyle =  // NOLINT(runtime/string)
  kStyleBeforeStatuses + status_rules() + kStyleAfterStatuses;

}  // namespace tree
}  // namespace vantrelo_arm_tools
