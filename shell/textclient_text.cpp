// Text helpers of the text client that wait for the shared text library.
#include <cstdlib>
#include <cstring>
#include <regex>

#include "shell/textclient_int.h"

namespace textclient {

double ParseLevelBase(const char* text) {
  char* end = nullptr;
  double minutes = strtod(text, &end);
  if (end && *end == ':') minutes += strtod(end + 1, nullptr) / 60.0;
  return minutes;
}

bool LooksLikeMove(const char* text) {
  static const std::regex kMove(
      "([a-h][1-8][-x]?[a-h][1-8](=?[qrbnQRBN])?)|"
      "([KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](=?[QRBNqrbn])?)|"
      "([Oo0]-?[Oo0](-?[Oo0])?)");
  std::string t(text);
  while (!t.empty() && strchr("+#!?", t.back())) t.pop_back();
  return std::regex_match(t, kMove);
}

const char* CheckPositionText(const char*) { return nullptr; }

}  // namespace textclient
