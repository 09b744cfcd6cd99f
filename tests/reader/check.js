// SPDX-License-Identifier: GPL-3.0-or-later
// Reads QSOMEND's output with adif-parser-ts, an ADIF parser written outside this project, and
// holds what it finds against what our side says the file holds (reader_dump): the record
// count, each record's fields and values, and the header.
//
//   node check.js sample QSOMEND READER_DUMP SAMPLE.adi WORKDIR
//   node check.js generated READER_DUMP WORKDIR FIRST_SEED LAST_SEED
//   node check.js corpus QSOMEND CORPUS_DIR WORKDIR
//
// Files are decoded as latin1, so one byte is one character and ADIF lengths count bytes.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

// Exit status 77 tells ctest the check was skipped: the parser is installed by ./test (npm ci
// here), and a plain build may not have it.
let AdifParser;
try {
  ({ AdifParser } = require('adif-parser-ts'));
} catch (error) {
  console.log('skipped: adif-parser-ts is not installed (run npm ci in tests/reader)');
  process.exit(77);
}

const converterLine = `Converted by QSOMEND version ${process.env.QSOMEND_VERSION}`;
let failures = 0;

function fail(where, message) {
  failures += 1;
  console.error(`${where}: ${message}`);
}

// The parser keeps one value per field name (the last), in the order names first appear.
function asParserSees(fields) {
  const record = {};
  for (const [name, value] of fields) record[name.toLowerCase()] = value;
  return record;
}

function show(value) {
  return JSON.stringify(value);
}

function compare(where, outputPath, expected) {
  const text = fs.readFileSync(outputPath).toString('latin1');
  let parsed;
  try {
    parsed = AdifParser.parseAdi(text);
  } catch (error) {
    fail(where, `the parser refused the output: ${error.message}`);
    return;
  }
  if (!text.includes(`\r\n${converterLine}\r\n<eoh>\r\n`)) fail(where, 'converter line missing');

  const header = parsed.header || {};
  if ((header.text || '') !== expected.headerText.trim()) {
    fail(where, `header text ${show(header.text)}, expected ${show(expected.headerText.trim())}`);
  }
  const headerFields = Object.assign({ text: expected.headerText.trim() },
                                     asParserSees(expected.headerFields));
  if (show(header) !== show(headerFields)) {
    fail(where, `header ${show(header)}, expected ${show(headerFields)}`);
  }

  const records = parsed.records || [];
  if (records.length !== expected.records.length) {
    fail(where, `${records.length} records, expected ${expected.records.length}`);
  }
  const count = Math.min(records.length, expected.records.length);
  for (let i = 0; i < count; i += 1) {
    const want = asParserSees(expected.records[i]);
    if (show(records[i]) !== show(want)) {
      fail(`${where} record ${i + 1}`, `parser sees ${show(records[i])}\n  expected ${show(want)}`);
    }
  }
}

function dump(readerDump, args) {
  return JSON.parse(execFileSync(readerDump, args, { encoding: 'latin1' }));
}

// Small logs in the shapes other programs write (see corpus/): what the conversion must change
// in each record, field by field (null: the field goes). Every other field of the source must
// come out with the same value, and the header's fields with the same bytes.
const corpusChanges = {
  'no-header-lf.adi': [
    { freq: '14.225', comment: 'tnx' },
    { mode: 'PSK31', name: 'Tom', qth: 'Oslo', notes: null },
    {},
  ],
  'no-header-bom-crlf.adi': [{}, { freq: '3.525' }],
  'no-header-tabs.adi': [{}, { mode: 'PSK31' }],
  'header-value-over-lf.adi': [{ freq: '10.116', comment: null }],
  'header-value-over-crlf.adi': [{}],
};

// The parser takes a byte-order mark or blanks in front of the first field for header text;
// by ADIF's own rule a log whose first character is "<" has no header, so they are left out.
function asLogWithoutHeader(text) {
  if (/<eoh>/i.test(text)) return text;
  return text.replace(/^(\u00ef\u00bb\u00bf)?[ \t\r\n]*(?=<)/, '');
}

function fieldsOf(header) {
  const fields = Object.assign({}, header || {});
  delete fields.text;
  return fields;
}

function sorted(record) {
  return Object.fromEntries(Object.entries(record).sort(([a], [b]) => a.localeCompare(b)));
}

function checkCorpus(qsomend, corpus, work) {
  fs.mkdirSync(work, { recursive: true });
  const names = fs.readdirSync(corpus).filter((name) => name.endsWith('.adi')).sort();
  if (show(names) !== show(Object.keys(corpusChanges).sort())) {
    fail(corpus, `logs ${show(names)}, expected ${show(Object.keys(corpusChanges).sort())}`);
  }
  for (const name of names) {
    const changes = corpusChanges[name] || [];
    const output = path.join(work, name.replace(/\.adi$/, '_new.adi'));
    execFileSync(qsomend, ['convert', '-q', '--no-settings', '--no-operator-field', '--output',
                           output, path.join(corpus, name)]);
    const sourceText = fs.readFileSync(path.join(corpus, name)).toString('latin1');
    const outputText = fs.readFileSync(output).toString('latin1');
    const source = AdifParser.parseAdi(asLogWithoutHeader(sourceText));
    const converted = AdifParser.parseAdi(outputText);
    if (!outputText.includes(`${converterLine}\r\n<eoh>\r\n`)) fail(name, 'converter line missing');
    if (show(fieldsOf(converted.header)) !== show(fieldsOf(source.header))) {
      fail(name, `header ${show(converted.header)}, source ${show(source.header)}`);
    }
    const before = source.records || [];
    const after = converted.records || [];
    if (before.length !== changes.length || after.length !== changes.length) {
      fail(name, `${before.length} source and ${after.length} output records, ` +
                 `expected ${changes.length}`);
    }
    for (let i = 0; i < Math.min(before.length, after.length, changes.length); i += 1) {
      const want = Object.assign({}, before[i], changes[i]);
      for (const key of Object.keys(want)) if (want[key] === null) delete want[key];
      if (show(sorted(after[i])) !== show(sorted(want))) {
        fail(`${name} record ${i + 1}`, `parser sees ${show(after[i])}\n  expected ${show(want)}`);
      }
    }
  }
}

const [mode, ...args] = process.argv.slice(2);
if (mode === 'sample') {
  const [qsomend, readerDump, sample, work] = args;
  fs.mkdirSync(work, { recursive: true });
  const output = path.join(work, 'sample_new.adi');
  execFileSync(qsomend, ['convert', '-q', '--no-settings', '--operators', 'QX7OP,QX9OP',
                         '--default-operator', 'QX7OP', '--output', output, sample]);
  compare(path.basename(sample), output, dump(readerDump, ['scan', output]));
} else if (mode === 'adif3') {
  // ADIF 3's form of PSK31: mode PSK with submode PSK31, as another program reads it.
  const [qsomend, readerDump, sample, work] = args;
  fs.mkdirSync(work, { recursive: true });
  const output = path.join(work, 'sample_adif3.adi');
  execFileSync(qsomend, ['convert', '-q', '--no-settings', '--no-operator-field', '--adif3-modes',
                         '--output', output, sample]);
  compare(path.basename(sample), output, dump(readerDump, ['scan', output]));
  const source = AdifParser.parseAdi(fs.readFileSync(sample).toString('latin1')).records || [];
  const converted = AdifParser.parseAdi(fs.readFileSync(output).toString('latin1')).records || [];
  let psk = 0;
  source.forEach((record, i) => {
    const was = (record.mode || '').toUpperCase();
    const now = converted[i] || {};
    if (was === 'PSK' || was === 'PSK3') {
      psk += 1;
      if (now.mode !== 'PSK' || now.submode !== 'PSK31') {
        fail(`record ${i + 1}`, `mode ${show(now.mode)} submode ${show(now.submode)}`);
      }
    } else if (now.mode !== record.mode) {
      fail(`record ${i + 1}`, `mode ${show(record.mode)} became ${show(now.mode)}`);
    }
  });
  if (psk === 0) fail(path.basename(sample), 'no PSK or PSK3 record to look at');
} else if (mode === 'generated') {
  const [readerDump, work, first, last] = args;
  fs.mkdirSync(work, { recursive: true });
  for (let seed = Number(first); seed <= Number(last); seed += 1) {
    const expected = dump(readerDump, ['generate', String(seed), work]);
    compare(`generated log ${seed}`, path.join(work, `gen-${seed}_new.adi`), expected);
  }
} else if (mode === 'corpus') {
  const [qsomend, corpus, work] = args;
  checkCorpus(qsomend, corpus, work);
} else {
  console.error('usage: node check.js sample|adif3|generated|corpus ...');
  process.exit(2);
}
if (failures > 0) {
  console.error(`${failures} difference(s) between adif-parser-ts and QSOMEND`);
  process.exit(1);
}
console.log('adif-parser-ts reads the output as QSOMEND wrote it');
