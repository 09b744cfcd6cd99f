// SPDX-License-Identifier: GPL-3.0-or-later
// Reads QSOMEND's output with adif-parser-ts, an ADIF parser written outside this project, and
// holds what it finds against what our side says the file holds (reader_dump): the record
// count, each record's fields and values, and the header.
//
//   node check.js sample QSOMEND READER_DUMP SAMPLE.adi WORKDIR
//   node check.js generated READER_DUMP WORKDIR FIRST_SEED LAST_SEED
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
} else {
  console.error('usage: node check.js sample|adif3|generated ...');
  process.exit(2);
}
if (failures > 0) {
  console.error(`${failures} difference(s) between adif-parser-ts and QSOMEND`);
  process.exit(1);
}
console.log('adif-parser-ts reads the output as QSOMEND wrote it');
