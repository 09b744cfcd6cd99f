// The record editor keeps an index and holds appended fields back until the record is read;
// whatever it does must give exactly what the plain operations on the text give.
#include <gtest/gtest.h>

#include <random>

#include "engine/error.h"
#include "engine/record_text.h"
#include "engine/tag_scan.h"
#include "engine/text.h"

namespace qsomend {
namespace {

// The operations as the rules state them: every lookup scans the whole text afresh.
std::int64_t PlainFind(const std::string& text, std::string_view tag) {
  // Positions are 1-based, which leaves 0 free to mean that nothing was found.
  std::int64_t found = 0;
  // Only a "<" outside field values is visited, so an "<eor>" held in a value is not taken for the
  // end tag. The callback returns true to go on and false to stop at the first hit.
  ForEachOutsideLt(text, [&](std::size_t at, const FieldTag*) {
    // A prefix match that ignores case: "<op" finds "<operator:2>" and "<eor>" finds "<EOR>".
    if (!StartsWithNoCase(text, at, tag)) return true;
    found = static_cast<std::int64_t>(at) + 1;
    return false;
  });
  return found;
}

void PlainAppend(std::string& text, std::string_view field) {
  // The new field must be parted from what precedes it, so "x<eor>" first becomes "x <eor>".
  if (Copy(text, PlainFind(text, "<eor>") - 1, 1) != " ")
    Insert(" ", text, PlainFind(text, "<eor>"));
  // The end tag is looked up again because a space put in above has moved it by one.
  Insert(field, text, PlainFind(text, "<eor>"));
}

// Each round builds a random text, makes up to eight edits or reads through one editor, and does
// the same to a plain copy with the simple functions. Results are compared along the way, and
// after the steps the text and the index are compared too.
TEST(RecordEditor, RandomEditSequencesMatchThePlainOperations) {
  // The fixed seed makes each run repeat the same sequences. All choices draw from this one
  // generator, so one more or one fewer draw changes everything that follows it.
  std::mt19937 random(4242);
  // Many pieces are malformed on purpose. The length in "<a:12>" reaches over whatever piece comes
  // next, which can hide an end tag inside a value.
  const std::vector<std::string> pieces = {" <a:1>x", " <b:2>yy",  " <eor>", " <<",
                                           " junk",   " <x:3>a<b", "  ",     " <EOR>",
                                           " <op:0>", " <a:12>",   "<",      " <operator:2>QX"};
  const std::vector<std::string> tags = {"<a:", "<eor>", "<operator", "<b:", "<x", "<op"};
  // Some of these change how the rest of the record reads. "<a:9>x " put in front of "<eor>"
  // claims nine bytes, so the end tag comes to lie inside its value.
  const std::vector<std::string> fields = {"<freq:6>14.025 ",
                                           "<operator:5>QX7OP ",
                                           "<name:3>Tom ",
                                           "<mode:5>PSK31 ",
                                           " ",
                                           "<eor> ",
                                           "<a:9>x ",
                                           "<<",
                                           "<a:1>"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 7);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    std::string plain = text;
    SCOPED_TRACE("start: " + text);
    {
      RecordEditor editor(text);
      std::string log;
      for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(log);
        const std::string& tag = tags[random() % tags.size()];
        const auto op = random() % 6;
        log += " | " + std::to_string(op) + " " + tag + " " + plain;
        switch (op) {
          case 0:
            ASSERT_EQ(editor.FindTag(tag), PlainFind(plain, tag)) << tag;
            break;
          case 1: {
            if (random() % 2 == 0) {
              const std::string& field = fields[random() % fields.size()];
              // Nothing is compared here, so the following steps can meet the editor while the
              // field is still held back.
              editor.AppendField(field);
              PlainAppend(plain, field);
              break;
            }
            // A field built and appended in one step, whatever its value holds.
            static constexpr FieldName kNames[] = {"freq", "operator", "a", "QSL_via"};
            // Tags inside these values must stay hidden. The length written in front covers them,
            // so a lookup passes over the "<eor>" in "x<eor>y".
            static const std::string kValues[] = {"14.025", "", "x<eor>y", "<a:1>b", "  "};
            const FieldName name = kNames[random() % std::size(kNames)];
            const std::string& value = kValues[random() % std::size(kValues)];
            std::string built;
            editor.AppendNewField(name, value, built);
            ASSERT_EQ(built, FieldText(name.Text(), value));
            PlainAppend(plain, built);
            break;
          }
          case 2: {
            const std::string& field = fields[random() % fields.size()];
            // Taken before either side is edited, so both insert at the same place. Without an end
            // tag it is 0, and both must treat that alike.
            const std::int64_t at = PlainFind(plain, "<eor>");
            ASSERT_EQ(editor.FindTag("<eor>"), at);
            editor.Insert(field, at);
            Insert(field, plain, at);
            break;
          }
          case 3: {
            // Cut out a field whose length reads as one or two digits.
            const std::int64_t p = PlainFind(plain, tag);
            // A tag without its closing ":" is skipped, since the text after it need not be a
            // length.
            if (p == 0 || tag.back() != ':') break;
            const std::string_view digits =
                Copy(plain, p + static_cast<std::int64_t>(tag.size()), 2);
            if (digits.empty() || !IsDigit(digits[0])) break;
            // Only the first digit is used, so "<a:12>" counts as one digit with length 1.
            const FieldLength length{1, digits[0] - '0'};
            // Either form: the tag alone, or with the place FindTag gave for it.
            if (random() % 2 == 0) {
              editor.RemoveField(tag, length);
            } else {
              editor.RemoveField(tag, editor.FindTag(tag), length);
            }
            // The tag, then 2 for the digit and the ">", then the value. For "<a:1>x" that is 3 +
            // 2 + 1 = 6 bytes, the whole field.
            Delete(plain, p, static_cast<std::int64_t>(tag.size()) + 2 + length.length);
            break;
          }
          case 5: {
            // Lengths and values read the same, errors included.
            std::string mine;
            std::string theirs;
            try {
              const bool found = random() % 2 == 0;
              const std::int64_t p = editor.FindTag(tag);
              const auto length = found ? editor.ReadFieldLengthOneOrTwo(tag, p)
                                        : editor.ReadFieldLengthOneOrTwo(tag);
              // Digits, length and value are joined into one string, and a missing length or an
              // error also becomes text. A single comparison then covers each outcome, including
              // which error was thrown.
              mine = length ? std::to_string(length->digits) + "/" +
                                  std::to_string(length->length) + "/" +
                                  std::string(found ? editor.FieldValue(tag, p, *length)
                                                    : editor.FieldValue(tag, *length))
                            : "untouched";
            } catch (const Error& error) {
              mine = error.what();
            }
            try {
              const auto length = ReadFieldLengthOneOrTwo(plain, tag);
              theirs = length
                           ? std::to_string(length->digits) + "/" + std::to_string(length->length) +
                                 "/" + std::string(FieldValue(plain, tag, *length))
                           : "untouched";
            } catch (const Error& error) {
              theirs = error.what();
            }
            ASSERT_EQ(mine, theirs);
            break;
          }
          case 4: {
            // Runs from 0 to one past the last character. With 1-based positions both ends lie
            // outside the text, so the clipping is compared too.
            const auto start = static_cast<std::int64_t>(random() % (plain.size() + 2));
            const auto length = static_cast<std::int64_t>(random() % 8);
            ASSERT_EQ(editor.Read(start, length), Copy(plain, start, length));
            break;
          }
        }
      }
      // Reading the text brings in fields still held back, so this comes before the index is
      // compared.
      ASSERT_EQ(editor.Text(), plain);
      // The index kept through the edits is the one a fresh scan gives.
      TagIndex fresh;
      fresh.Build(plain);
      const auto& kept = editor.Index().Entries();
      // Equal sizes first, as the loop uses one index for both lists.
      ASSERT_EQ(kept.size(), fresh.Entries().size());
      for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i].at, fresh.Entries()[i].at) << i;
        ASSERT_EQ(kept[i].tagLength, fresh.Entries()[i].tagLength) << i;
        ASSERT_EQ(kept[i].valueLength, fresh.Entries()[i].valueLength) << i;
      }
    }
    // Checked once the editor's scope has closed: the edits must have reached the caller's own
    // string.
    ASSERT_EQ(text, plain);
  }
}

}  // namespace
}  // namespace qsomend
