// SPDX-License-Identifier: GPL-3.0-or-later
// QSL manager extraction: the call after "v." or "via " in the comment becomes a QSL-via field.
#include "engine/text.h"
#include "engine/transforms.h"

namespace qsomend {
namespace {

// A call has at least four characters, a digit and a letter ("/" neither counts nor
// disqualifies).
bool IsAcceptableCall(std::string_view call) {
  if (call.size() < 4) return false;
  bool digit = false;
  bool letter = false;
  for (const char c : call) {
    digit = digit || IsDigit(c);
    letter = letter || IsAsciiLetter(c);
  }
  return digit && letter;
}

// "QSL " is removed only where it starts a word, so "eQSL" keeps its letters.
void DeleteQslWord(std::string& comment) {
  for (std::size_t at = 0; at + 4 <= comment.size(); ++at) {
    if ((at == 0 || comment[at - 1] == ' ') && StartsWithNoCase(comment, at, "qsl ")) {
      comment.erase(at, 4);
      return;
    }
  }
}

}  // namespace

void ExtractQslManager(Conversion& conversion) {
  std::string& comment = conversion.CommentText;
  if (comment.empty()) return;
  // A record that has a QSL manager gets no second one, and its comment keeps the text.
  if (conversion.RecordText.Find(FieldClass::kQslVia) != nullptr) return;

  // "v." wins wherever it stands, even when it yields no call.
  std::int64_t p = SearchNoCase("v.", comment);
  std::int64_t m = 2;
  if (p == 0) {
    p = SearchNoCase("via ", comment);
    m = 4;
    if (p == 0) return;
  }

  // Spaces after the marker are not the call's; the call runs over letters, digits and "/".
  std::size_t start = static_cast<std::size_t>(p + m - 1);
  while (start < comment.size() && comment[start] == ' ') ++start;
  std::size_t end = start;
  while (end < comment.size() &&
         (IsAsciiLetter(comment[end]) || IsDigit(comment[end]) || comment[end] == '/')) {
    ++end;
  }
  const std::string_view call = std::string_view(comment).substr(start, end - start);
  if (!IsAcceptableCall(call)) return;
  // One "," "." or ";" right after the call goes with it: "QSL via QW1BC, direct".
  if (end < comment.size() && (comment[end] == ',' || comment[end] == '.' || comment[end] == ';')) {
    ++end;
  }

  // Added before the call leaves the comment, where it is read from.
  conversion.RecordText.AppendField(FieldClass::kQslVia, call);
  ++conversion.Counts.qslVia;
  conversion.Note(Change::kQslViaAdded, call);
  Delete(comment, p, static_cast<std::int64_t>(end) - (p - 1));
  DeleteQslWord(comment);
}

}  // namespace qsomend
