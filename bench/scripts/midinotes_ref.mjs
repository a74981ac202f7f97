#!/usr/bin/env node
// A second, independent MIDI-to-notes converter in plain JavaScript, for
// checking midinotes' output and for timing the same work in another runtime.
// Its own strict reader, the notes paired per key (newest note-on first), the
// grouping in single precision (Math.fround after every step).
//     midinotes_ref.mjs FILE [--groups TICKS_PER_TILE --midi-sound|--backing]
//         prints what midinotes prints (floats as their shortest single-precision text)
//     midinotes_ref.mjs --time RUNS FILE_OR_DIR...
//         parse + convert + group (MIDI sound, 48 ticks a tile) of each file, and of
//         a folder's .mid files as one pass, in process; prints median and best of RUNS
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';

const f32 = Math.fround;

class MidiError extends Error {}

function fail(what, pos) {
  throw new MidiError(`${what} at byte ${pos}`);
}

// Events of each track as objects: {tick, type, status, data1, data2, offset, length}.
// type: 0 note-off (or note-on of velocity 0), 1 note-on, 2 other channel, 3 meta, 4 sysex.
function parseMidi(bytes) {
  const size = bytes.length;
  let pos = 0;
  let end = size;
  if (size > 0xFFFFFFFF) fail('file too large', pos);
  if (size < 4 || bytes[0] !== 0x4D || bytes[1] !== 0x54 || bytes[2] !== 0x68 || bytes[3] !== 0x64) {
    fail('not a MIDI file (no "MThd" header)', pos);
  }
  pos = 4;
  const u32 = () => {
    const v = ((bytes[pos] << 24) >>> 0) + (bytes[pos + 1] << 16) + (bytes[pos + 2] << 8) + bytes[pos + 3];
    pos += 4;
    return v;
  };
  if (end - pos < 4) fail('truncated data', pos);
  const headerLength = u32();
  if (headerLength < 6) fail('header chunk shorter than 6 bytes', pos);
  if (headerLength > end - pos) fail('truncated data', pos);
  const format = (bytes[pos] << 8) | bytes[pos + 1];
  const declared = (bytes[pos + 2] << 8) | bytes[pos + 3];
  const division = (bytes[pos + 4] << 8) | bytes[pos + 5];
  pos += headerLength;

  const varLen = () => {
    let value = 0;
    for (let i = 0; i < 4; ++i) {
      if (pos >= end) fail('truncated data', pos);
      const b = bytes[pos++];
      value = value * 128 + (b & 0x7F);
      if (!(b & 0x80)) return value;
    }
    fail('variable-length number longer than four bytes', pos);
  };
  const dataByte = () => {
    if (pos >= end) fail('truncated data', pos);
    const b = bytes[pos];
    if (b & 0x80) fail('status byte where a data byte belongs', pos);
    ++pos;
    return b;
  };

  const tracks = [];
  for (let index = 0; index < declared; ++index) {
    if (end - pos < 8) fail('truncated data', pos);
    if (bytes[pos] !== 0x4D || bytes[pos + 1] !== 0x54 || bytes[pos + 2] !== 0x72 || bytes[pos + 3] !== 0x6B) {
      fail(`track chunk ${index + 1} does not start with "MTrk"`, pos);
    }
    pos += 4;
    const length = u32();
    if (length > end - pos) fail('truncated data', pos);
    const chunkEnd = pos + length;
    end = chunkEnd;
    const events = [];
    let tick = 0;
    let running = 0;
    while (pos < end) {
      tick += varLen();
      if (pos >= end) fail('truncated data', pos);
      let status = bytes[pos++];
      let first = -1;
      if (!(status & 0x80)) {
        if (!running) fail('data byte without a running status', pos - 1);
        first = status;
        status = running;
      }
      if (status < 0xF0) {
        running = status;
        const kind = status & 0xF0;
        if (first < 0) first = dataByte();
        const second = kind !== 0xC0 && kind !== 0xD0 ? dataByte() : 0;
        const type = kind === 0x90 ? (second ? 1 : 0) : kind === 0x80 ? 0 : 2;
        events.push({ tick, type, status, data1: first, data2: second, offset: 0, length: 0 });
      } else if (status === 0xFF || status === 0xF0 || status === 0xF7) {
        let meta = status;
        if (status === 0xFF) {
          if (pos >= end) fail('truncated data', pos);
          meta = bytes[pos++];
        }
        const dataLength = varLen();
        if (dataLength > end - pos) fail('truncated data', pos);
        const event = { tick, type: status === 0xFF ? 3 : 4, status: meta, data1: 0, data2: 0, offset: pos, length: dataLength };
        pos += dataLength;
        events.push(event);
        if (event.type === 3 && meta === 0x2F) break;
      } else {
        fail('unexpected status byte', pos - 1);
      }
    }
    tracks.push(events);
    pos = chunkEnd;
    end = size;
  }
  return { format, division, tracks };
}

function decodeUtf8(bytes) {
  let out = '';
  let i = 0;
  const n = bytes.length;
  while (i < n) {
    const b = bytes[i];
    let len = 0, lo = 0x80, hi = 0xBF;
    if (b < 0x80) len = 1;
    else if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; if (b === 0xE0) lo = 0xA0; if (b === 0xED) hi = 0x9F; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; if (b === 0xF0) lo = 0x90; if (b === 0xF4) hi = 0x8F; }
    let ok = len > 0 && n - i >= len;
    for (let k = 1; ok && k < len; ++k) {
      const c = bytes[i + k];
      ok = k === 1 ? c >= lo && c <= hi : c >= 0x80 && c <= 0xBF;
    }
    if (ok) {
      out += Buffer.from(bytes.subarray(i, i + len)).toString('utf8');
      i += len;
    } else {
      out += '\uFFFD';
      ++i;
    }
  }
  return out;
}

function roundHalfEven(value) {
  if (Number.isNaN(value)) return 0;
  let r = Math.round(value);
  if (r - value === 0.5 && r % 2 !== 0) r -= 1;  // Math.round takes halves up
  if (r >= 2147483648) return 2147483647;
  if (r < -2147483648) return -2147483648;
  return r;
}

function notesOf(events, tickDuration) {
  const sounding = [];  // key -> stack of tick, velocity
  const notes = [];
  for (const event of events) {
    if (event.type === 1) {
      let stack = sounding[event.data1];
      if (!stack) sounding[event.data1] = stack = [];
      stack.push(event.tick, event.data2);
    } else if (event.type === 0) {
      const stack = sounding[event.data1];
      if (!stack || stack.length === 0) continue;
      const velocity = stack.pop();
      const onTick = stack.pop();
      const d = event.tick >= onTick ? event.tick - onTick : 0;
      notes.push({
        pitch: event.data1,
        timeAppear: f32(f32(onTick) * tickDuration),
        duration: d > 0 ? f32(f32(d) * tickDuration) : 0,
        volume: f32(velocity / 116),
        totalTick: d > 2147483647 ? 2147483647 : d,
      });
    }
  }
  return notes;
}

function midiToNotes(bytes) {
  const file = parseMidi(bytes);
  const ticksPerQuarter = file.division & 0x7FFF;
  let signature = null, tempo = null;
  const names = [];
  for (const events of file.tracks) {
    let name = null;
    for (const event of events) {
      if (event.type !== 3) continue;
      const data = bytes.subarray(event.offset, event.offset + event.length);
      if (event.status === 0x03) name = data;
      else if (event.status === 0x58 && !signature) signature = data;
      else if (event.status === 0x51 && !tempo) tempo = data;
    }
    names.push(name);
  }
  if (ticksPerQuarter === 0) throw new MidiError('0 ticks per quarter note');
  let micros = 500000, beats = 120, dd = 2;
  if (signature) {
    if (signature.length < 2) throw new MidiError('time signature shorter than 2 bytes');
    dd = signature[1];
  }
  if (tempo) {
    if (tempo.length < 3) throw new MidiError('tempo event shorter than 3 bytes');
    micros = (tempo[0] << 16) | (tempo[1] << 8) | tempo[2];
    if (micros === 0) throw new MidiError('tempo of 0');
    beats = f32(f32(60000000 / micros) * f32(f32(2 ** dd) * 0.25));
    if (!Number.isFinite(beats) || beats >= 2147483648) {
      throw new MidiError('tempo figure out of range');
    }
  }
  const tickDuration = f32(f32(micros / 1000000) / ticksPerQuarter);
  return {
    midName: '',
    denominator: dd,
    bpm: roundHalfEven(beats),
    deltaTicksPerQuarterNote: ticksPerQuarter,
    tickDuration,
    tracks: file.tracks.map((events, i) => ({
      trackName: names[i] ? decodeUtf8(names[i]) : null,
      notes: notesOf(events, tickDuration),
    })),
  };
}

function mergedSorted(midi) {
  const merged = [];
  for (const track of midi.tracks) {
    if (track.notes.length > 9) for (const note of track.notes) merged.push(note);
  }
  return merged.sort((a, b) => a.timeAppear - b.timeAppear);  // stable
}

function groupMidiSound(notes, tickPerTile, tickDuration) {
  tickPerTile = tickPerTile > 0 ? tickPerTile : 48;
  const window = f32(f32(tickDuration * f32(tickPerTile)) * f32(0.8));
  const gathered = [];
  let next = 0;
  while (next < notes.length) {
    const t0 = notes[next].timeAppear;
    const group = { timeAppearGroup: 0, mainNote: null, notes: [] };
    const main = { pitch: 60, timeAppear: -1, duration: f32(f32(tickPerTile) * tickDuration), volume: 1, totalTick: tickPerTile };
    let earliest = t0;
    let first = true;
    while (next < notes.length && (first || f32(Math.abs(f32(notes[next].timeAppear - t0))) <= window)) {
      first = false;
      const note = notes[next++];
      group.notes.push(note);
      if (main.timeAppear < 0 || main.timeAppear > note.timeAppear) main.timeAppear = note.timeAppear;
      if (note.timeAppear < earliest) earliest = note.timeAppear;
    }
    group.mainNote = main;
    group.timeAppearGroup = earliest;
    gathered.push(group);
  }
  for (let i = 0; i + 1 < gathered.length; ++i) {
    const main = gathered[i].mainNote;
    main.duration = f32(gathered[i + 1].mainNote.timeAppear - main.timeAppear);
    main.totalTick = roundHalfEven(f32(main.duration / tickDuration));
  }
  const shortLimit = Math.trunc(tickPerTile / 2);
  const groups = [];
  for (let i = 0; i < gathered.length; ++i) {
    const group = gathered[i];
    groups.push(group);
    if (i + 1 === gathered.length) break;
    if (group.notes.some((note) => note.totalTick <= shortLimit)) {
      groups.push({ timeAppearGroup: group.mainNote.timeAppear, mainNote: group.mainNote, notes: [] });
    }
  }
  return groups;
}

function groupBacking(notes) {
  return notes.map((note) => ({ timeAppearGroup: 0, mainNote: note, notes: null }));
}

// ------------------------------------------------------------------ output

// Single-precision text as the game's JSON writers print it; songs repeat
// their values, so each is worked out once.
const floatTexts = new Map();
function floatText(x) {
  let text = floatTexts.get(x);
  if (text === undefined) floatTexts.set(x, (text = newFloatText(x)));
  return text;
}

function newFloatText(x) {
  if (!Number.isFinite(x)) return 'null';
  // Whole numbers go out with all their digits whenever that is no longer
  // than the shortest scientific form.
  if (Number.isInteger(x) && Math.abs(x) < 1e13) {
    const [mantissa, exponent] = Math.abs(shortest(x)).toExponential().split('e');
    const k = mantissa.replace('.', '').length, e = Math.abs(Number(exponent));
    if (String(Math.abs(x)).length <= k + (k > 1 ? 1 : 0) + 2 + Math.max(2, String(e).length)) return layout(x);
  }
  return layout(shortest(x));
}

// The shortest decimal that reads back as the same single-precision value.
function shortest(x) {
  for (let p = 1; p <= 9; ++p) {
    let value = Number(x.toPrecision(p));
    if (f32(value) !== x) continue;
    // toPrecision takes a tie up; the shortest form takes it to the even digit.
    // A tie: x is exactly a decimal of p + 1 digits, the last a 5.
    if (Number(x.toPrecision(p + 1)) === x) {
      const [mantissa, exponent] = Math.abs(x).toExponential(p).split('e');
      const digits = mantissa.replace('.', '');
      if (digits[p] === '5' && Number(digits[p - 1]) % 2 === 0) {
        const down = Number(`${x < 0 ? '-' : ''}${digits[0]}.${digits.slice(1, p)}e${exponent}`);
        if (f32(down) === x) value = down;
      }
    }
    return value;
  }
  return x;
}

// Laid out as the JSON writers of the game do: fixed from 1e-4 up to 1e15, else scientific.
function layout(value) {
  if (value === 0) return Object.is(value, -0) ? '-0.0' : '0.0';
  const sign = value < 0 ? '-' : '';
  const [mantissa, exponent] = Math.abs(value).toExponential().split('e');
  const digits = mantissa.replace('.', '');
  const k = digits.length, n = Number(exponent) + 1;
  if (k <= n && n <= 15) return `${sign}${digits}${'0'.repeat(n - k)}.0`;
  if (n > 0 && n <= 15) return `${sign}${digits.slice(0, n)}.${digits.slice(n)}`;
  if (n > -4 && n <= 0) return `${sign}0.${'0'.repeat(-n)}${digits}`;
  const e = n - 1;
  return `${sign}${digits[0]}${k > 1 ? '.' + digits.slice(1) : ''}e${e < 0 ? '-' : '+'}${String(Math.abs(e)).padStart(2, '0')}`;
}

function noteJson(n) {
  return `{"pitch":${n.pitch},"timeAppear":${floatText(n.timeAppear)},"duration":${floatText(n.duration)},` +
         `"volume":${floatText(n.volume)},"totalTick":${n.totalTick}}`;
}

function midiJson(m) {
  const tracks = m.tracks.map((t) => `{"trackName":${t.trackName === null ? 'null' : JSON.stringify(t.trackName)},` +
                                     `"notes":[${t.notes.map(noteJson).join(',')}]}`);
  return `{"midName":${JSON.stringify(m.midName)},"denominator":${m.denominator},"bpm":${m.bpm},` +
         `"deltaTicksPerQuarterNote":${m.deltaTicksPerQuarterNote},"tickDuration":${floatText(m.tickDuration)},` +
         `"tracks":[${tracks.join(',')}]}`;
}

function groupsJson(groups) {
  return '[' + groups.map((g) => `{"timeAppearGroup":${floatText(g.timeAppearGroup)},"mainNote":${noteJson(g.mainNote)},` +
                                 `"notes":${g.notes === null ? 'null' : '[' + g.notes.map(noteJson).join(',') + ']'}}`).join(',') + ']';
}

// ------------------------------------------------------------------ timing

function midiFiles(paths) {
  const sets = [];
  for (const path of paths) {
    if (statSync(path).isDirectory()) {
      const names = readdirSync(path).filter((n) => n.endsWith('.mid')).sort();
      sets.push({ name: path, files: names.map((n) => readFileSync(join(path, n))) });
    } else {
      sets.push({ name: path, files: [readFileSync(path)] });
    }
  }
  return sets;
}

function time(runs, paths) {
  for (const set of midiFiles(paths)) {
    const ms = [];
    let notes = 0, groups = 0;
    for (let r = 0; r < runs; ++r) {
      notes = groups = 0;
      const kept = [];
      const t0 = process.hrtime.bigint();
      for (const bytes of set.files) {
        let midi;
        try { midi = midiToNotes(bytes); } catch (e) { if (e instanceof MidiError) continue; throw e; }
        const list = groupMidiSound(mergedSorted(midi), 48, midi.tickDuration);
        for (const track of midi.tracks) notes += track.notes.length;
        groups += list.length;
        kept.push(midi, list);  // alive until the pass ends, as on the board
      }
      ms.push(Number(process.hrtime.bigint() - t0) / 1e6);
    }
    ms.sort((a, b) => a - b);
    const kb = set.files.reduce((s, f) => s + f.length, 0) / 1024;
    console.log(`${set.name}: ${set.files.length} files, ${kb.toFixed(1)} KB, ${notes} notes, ${groups} groups: ` +
                `median ${ms[ms.length >> 1].toFixed(2)} ms, best ${ms[0].toFixed(2)} ms`);
  }
}

function main(argv) {
  if (argv[0] === '--time' && argv.length >= 3) return time(Number(argv[1]), argv.slice(2));
  if (argv.length !== 1 && argv.length !== 4) {
    process.stderr.write('usage: midinotes_ref.mjs FILE [--groups TICKS_PER_TILE --midi-sound|--backing]\n');
    return 2;
  }
  let tickPerTile = 0, mode = null;
  if (argv.length === 4) {
    if (argv[1] !== '--groups' || !/^[+-]?\d+$/.test(argv[2])) return main([]);
    if (argv[3] !== '--midi-sound' && argv[3] !== '--backing') return main([]);
    tickPerTile = Number(argv[2]);
    mode = argv[3];
  }
  let bytes;
  try { bytes = readFileSync(argv[0]); } catch {
    process.stderr.write(`midinotes: ${argv[0]}: cannot open file\n`);
    return 1;
  }
  let midi;
  try { midi = midiToNotes(bytes); } catch (e) {
    if (!(e instanceof MidiError)) throw e;
    process.stderr.write(`midinotes: ${argv[0]}: ${e.message}\n`);
    return 1;
  }
  let out = midiJson(midi) + '\n';
  if (mode) {
    const sorted = mergedSorted(midi);
    out += groupsJson(mode === '--midi-sound' ? groupMidiSound(sorted, tickPerTile, midi.tickDuration) : groupBacking(sorted)) + '\n';
  }
  process.stdout.write(out);
  return 0;
}

process.exitCode = main(process.argv.slice(2));
