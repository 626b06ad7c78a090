// The receiver's page: the latest state and track at load, then one event per epoch from
// /events, and a line event when the receiver's line is lost or back. The event stream
// reconnects by itself (the server asks for a retry after a second); a stream that the server
// refused is opened again after a few seconds.
'use strict';

const SVG = 'http://www.w3.org/2000/svg';
const TRACK_SPAN_MS = 3600 * 1000;
const TRACK_POINTS = 3600;
const EARTH_RADIUS_M = 6371008.8;

const view = {
  line: 'offline',      // 'up', 'lost', or 'offline' (no connection to qxd)
  epochAt: null,        // when the latest epoch came, by this browser's clock
  track: [],            // {at, lat, lon}
  source: null,
};

const $ = (id) => document.getElementById(id);
const text = (id, value) => { $(id).textContent = value; };
const known = (v) => v !== null && v !== undefined;

function svg(name, attrs, parent) {
  const el = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
  if (parent) parent.appendChild(el);
  return el;
}

// 37.752 -> 37°45.1200' N
function degMin(value, pos, neg) {
  if (!known(value)) return '\u2013';
  const abs = Math.abs(value);
  let deg = Math.floor(abs);
  let min = (abs - deg) * 60;
  if (min >= 59.99995) { deg += 1; min = 0; }
  return `${deg}\u00b0${min.toFixed(4).padStart(7, '0')}\u2032 ${value < 0 ? neg : pos}`;
}

function fixed(value, digits, unit) {
  return known(value) ? `${value.toFixed(digits)}${unit}` : '\u2013';
}

const FIX_NAMES = { none: 'No fix', '2d': '2D', '3d': '3D', dead_reckoning: 'Dead reckoning' };

function showEpoch(e) {
  if (known(e.utc)) {
    text('utc-time', e.utc.slice(11, 19));
    text('utc-date', e.utc.slice(0, 10));
  } else {
    text('utc-time', '\u2013');
    text('utc-date', '');
  }
  text('lat-dm', degMin(e.lat_deg, 'N', 'S'));
  text('lat-deg', known(e.lat_deg) ? `${e.lat_deg.toFixed(7)}\u00b0` : '');
  text('lon-dm', degMin(e.lon_deg, 'E', 'W'));
  text('lon-deg', known(e.lon_deg) ? `${e.lon_deg.toFixed(7)}\u00b0` : '');
  text('alt', fixed(e.alt_m, 1, ' m'));
  text('speed', known(e.speed_mps)
    ? `${e.speed_mps.toFixed(2)} m/s (${(e.speed_mps * 3.6).toFixed(1)} km/h)` : '\u2013');
  text('course', known(e.course_deg)
    ? `${e.course_deg.toFixed(1)}\u00b0 ${e.course_ref === 'magnetic' ? 'magnetic' : 'true'}`
    : '\u2013');
  let kind = FIX_NAMES[e.fix] || e.fix;
  if (e.fix === 'dead_reckoning' && known(e.fix_dimensions)) kind += ` ${e.fix_dimensions}D`;
  if (e.differential) kind += ', differential';
  text('fix-kind', kind);
  text('dop', `P ${e.pdop.toFixed(2)}  H ${e.hdop.toFixed(2)}  V ${e.vdop.toFixed(2)}`);
  text('sats', `${e.sats_used} in fix, ${e.sats_tracked} tracked, ${e.sats_above_mask} above mask`);
  text('mode', known(e.mode_text) ? e.mode_text
    : (known(e.receiver_mode) ? `mode ${e.receiver_mode}` : '\u2013'));
  text('version', known(e.software_version) ? e.software_version : '\u2013');
  drawSky(e.channels);
  drawSignals(e.channels);
}

function drawSky(channels) {
  const group = $('sky-sats');
  group.replaceChildren();
  for (const c of channels) {
    if (!c.tracked) continue;
    const r = 100 * (90 - Math.min(Math.max(c.elevation_deg, 0), 90)) / 90;
    const a = c.azimuth_deg * Math.PI / 180;
    const x = (r * Math.sin(a)).toFixed(1);
    const y = (-r * Math.cos(a)).toFixed(1);
    const g = svg('g', { class: c.used ? 'sat used' : 'sat', 'data-prn': c.prn }, group);
    svg('circle', { cx: x, cy: y, r: 7 }, g);
    const label = svg('text', { x, y: (Number(y) - 10).toFixed(1) }, g);
    label.textContent = String(c.prn);
  }
}

function drawSignals(channels) {
  const group = $('signal-bars');
  group.replaceChildren();
  const width = 300 / channels.length;
  channels.forEach((c, i) => {
    const x = i * width;
    const g = svg('g', { class: c.used ? 'bar used' : 'bar' }, group);
    const h = Math.round(110 * Math.min(c.signal, 255) / 255);
    svg('rect', { x: (x + 4).toFixed(1), y: 125 - h, width: (width - 8).toFixed(1), height: h }, g);
    const level = svg('text', { class: 'level', x: (x + width / 2).toFixed(1), y: 121 - h }, g);
    level.textContent = c.tracked ? String(c.signal) : '';
    const prn = svg('text', { x: (x + width / 2).toFixed(1), y: 140 }, g);
    prn.textContent = known(c.prn) && c.state !== 0 ? String(c.prn).padStart(2, '0') : '\u2013';
  });
}

function niceLength(metres) {
  const p = Math.pow(10, Math.floor(Math.log10(metres)));
  for (const m of [1, 2, 5]) if (m * p >= metres) return m * p;
  return 10 * p;
}

function drawTrack() {
  const now = Date.now();
  view.track = view.track.filter((p) => now - p.at <= TRACK_SPAN_MS).slice(-TRACK_POINTS);
  const pts = view.track;
  text('track-count', pts.length ? `${pts.length} points` : 'no position yet');
  if (!pts.length) {
    $('track-line').setAttribute('points', '');
    return;
  }
  const lat0 = pts.reduce((s, p) => s + p.lat, 0) / pts.length;
  const lon0 = pts.reduce((s, p) => s + p.lon, 0) / pts.length;
  const k = Math.PI / 180 * EARTH_RADIUS_M;
  const cos0 = Math.cos(lat0 * Math.PI / 180);
  const en = pts.map((p) => [(p.lon - lon0) * k * cos0, (p.lat - lat0) * k]);
  const extent = Math.max(1, ...en.map(([e, n]) => Math.max(Math.abs(e), Math.abs(n))));
  const scale = 130 / extent;  // pixels per metre, the mean in the middle
  const xy = en.map(([e, n]) => [150 + e * scale, 150 - n * scale]);
  $('track-line').setAttribute('points', xy.map(([x, y]) => `${x.toFixed(1)},${y.toFixed(1)}`).join(' '));
  const [lx, ly] = xy[xy.length - 1];
  $('track-now').setAttribute('cx', lx.toFixed(1));
  $('track-now').setAttribute('cy', ly.toFixed(1));
  const metres = niceLength(75 / scale);
  const line = $('track-scale').querySelector('line');
  const label = $('track-scale').querySelector('text');
  line.setAttribute('x1', 12);
  line.setAttribute('x2', (12 + metres * scale).toFixed(1));
  line.setAttribute('y1', 286);
  line.setAttribute('y2', 286);
  label.setAttribute('x', 12);
  label.setAttribute('y', 278);
  label.textContent = metres >= 1000 ? `${metres / 1000} km` : `${metres} m`;
}

function addTrackPoint(e, at) {
  if (!known(e.lat_deg) || !known(e.lon_deg)) return;
  view.track.push({ at, lat: e.lat_deg, lon: e.lon_deg });
  drawTrack();
}

function setLine(line) {
  view.line = line;
  document.body.classList.remove('up', 'lost', 'offline');
  document.body.classList.add(line);
  text('line', { up: 'LINE UP', lost: 'LINE LOST', offline: 'NO CONNECTION TO QXD' }[line]);
  showAge();
}

function showAge() {
  if (view.epochAt === null) {
    text('age', 'no epoch yet');
    return;
  }
  const s = Math.max(0, Math.round((Date.now() - view.epochAt) / 1000));
  text('age', `last epoch ${s} s ago`);
}

function applyState(state) {
  if (known(state.epoch)) {
    view.epochAt = Date.now() - 1000 * (state.epoch_age_s || 0);
    showEpoch(state.epoch);
  }
  setLine(state.line);
}

async function loadTrack() {
  const reply = await fetch('/track', { cache: 'no-store' });
  const t = await reply.json();
  const now = Date.now();
  view.track = t.lat_deg.map((lat, i) => ({ at: now - 1000 * t.age_s[i], lat, lon: t.lon_deg[i] }));
  drawTrack();
}

function connect() {
  const source = new EventSource('/events');
  view.source = source;
  let opened = false;
  source.addEventListener('open', () => {
    opened = true;
    loadTrack().catch(() => {});  // a restarted daemon has a track of its own
  });
  source.addEventListener('state', (m) => applyState(JSON.parse(m.data)));
  source.addEventListener('line', (m) => {
    const line = JSON.parse(m.data);
    setLine(line.line);
  });
  source.addEventListener('epoch', (m) => {
    const e = JSON.parse(m.data);
    view.epochAt = Date.now();
    showEpoch(e);
    addTrackPoint(e, view.epochAt);
    if (view.line !== 'up') setLine('up');
    showAge();
  });
  source.addEventListener('error', () => {
    if (opened || source.readyState !== EventSource.OPEN) setLine('offline');
    opened = false;
    if (source.readyState === EventSource.CLOSED) {
      // Refused (too many streams, or not a stream): try again later.
      setTimeout(connect, 5000);
    }
  });
}

document.addEventListener('DOMContentLoaded', () => {
  setLine('offline');
  drawTrack();
  connect();
  setInterval(showAge, 1000);
});
