// What the page's long tasks run: a Chromium trace of a stretch of play read
// back. Each task of the page's main thread over 50 ms is listed with its
// time, what started it (a message, a timer, the worklet's report), the
// garbage collections inside it, its time on a core (the rest it waited
// for one: the machine's load, not the page's work), and the functions the sampling profiler
// found in it most often (their own time, with a build linked with
// --profiling-funcs the game's functions by name).
//   import { startTrace, longTasks } from './long_tasks.mjs'
import { readFileSync } from 'node:fs';

const CATEGORIES = ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute',
  'disabled-by-default-v8.gc', 'disabled-by-default-v8.cpu_profiler', 'blink.user_timing'];

export const startTrace = (page, path) => page.tracing.start({ path, categories: CATEGORIES });

const LONG_US = 50000;
const TOP_FUNCTIONS = 6;

// The renderer's main thread: the one whose thread_name is CrRendererMain in
// the process that ran the page's functions.
function mainThread(events) {
  const names = events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
  const busy = new Map();
  for (const e of events)
    if (e.name === 'FunctionCall') busy.set(e.pid + ':' + e.tid, (busy.get(e.pid + ':' + e.tid) || 0) + 1);
  const best = names.map((n) => [n.pid + ':' + n.tid, busy.get(n.pid + ':' + n.tid) || 0]).sort((a, b) => b[1] - a[1])[0];
  const [pid, tid] = best[0].split(':').map(Number);
  return { pid, tid };
}

// The sampling profiler's chunks: a node tree and, per sample, a node and a
// time (each a delta from the last).
function samples(events, pid, tid) {
  const nodes = new Map(), out = [];
  let t = 0;
  const profile = events.find((e) => e.pid === pid && e.tid === tid && e.name === 'Profile');
  if (!profile) return [];
  const chunks = events.filter((e) => e.pid === pid && e.id === profile.id && e.name === 'ProfileChunk');
  t = profile.args.data.startTime;
  for (const e of chunks) {
    const d = e.args.data.cpuProfile || {};
    for (const n of d.nodes || []) nodes.set(n.id, n.callFrame);
    const deltas = e.args.data.timeDeltas || [];
    (d.samples || []).forEach((id, i) => { t += deltas[i] || 0; out.push([t, id]); });
  }
  return out.map(([ts, id]) => [ts, nodes.get(id)]);
}

export function longTasks(path) {
  const events = JSON.parse(readFileSync(path, 'utf8')).traceEvents;
  const { pid, tid } = mainThread(events);
  const on = events.filter((e) => e.pid === pid && e.tid === tid && e.ph === 'X');
  const tasks = on.filter((e) => e.name === 'RunTask' && e.dur >= LONG_US);
  const sampled = samples(events, pid, tid);
  const first = on.reduce((m, e) => Math.min(m, e.ts), Infinity);
  const lines = [];
  for (const task of tasks) {
    const end = task.ts + task.dur;
    const inside = on.filter((e) => e.ts >= task.ts && e.ts < end && e !== task);
    const kinds = new Map();
    for (const e of inside) if (e.dur > 2000) kinds.set(e.name, (kinds.get(e.name) || 0) + e.dur);
    const gc = inside.filter((e) => /^(MajorGC|MinorGC)$/.test(e.name)).reduce((n, e) => n + (e.dur || 0), 0);
    const own = new Map();
    for (const [ts, f] of sampled) {
      if (ts < task.ts || ts >= end || !f) continue;
      const name = (f.functionName || '(' + (f.url || 'anonymous').split('/').pop() + ')') ;
      own.set(name, (own.get(name) || 0) + 1);
    }
    const top = [...own].sort((a, b) => b[1] - a[1]).slice(0, TOP_FUNCTIONS).map(([n, c]) => `${n} ${c}`).join(', ');
    const big = [...kinds].sort((a, b) => b[1] - a[1]).slice(0, 5).map(([n, d]) => `${n} ${(d / 1000).toFixed(0)}`).join(', ');
    // Its thread's own time: a task much longer than that waited for a core.
    lines.push(`at ${((task.ts - first) / 1e6).toFixed(1)} s: ${(task.dur / 1000).toFixed(0)} ms, ` +
               `${((task.tdur || 0) / 1000).toFixed(0)} ms on the core; events (ms) ${big}; ` +
               `GC ${(gc / 1000).toFixed(0)} ms; samples ${top}`);
  }
  return lines;
}

// node long_tasks.mjs TRACE.json: the list for a trace already written.
if (process.argv[1] && process.argv[1].endsWith('long_tasks.mjs') && process.argv[2])
  for (const l of longTasks(process.argv[2])) console.log(l);
