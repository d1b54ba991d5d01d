// The reports a routine of the program gives through its report procedure, kept for a test to read.
#pragma once

#include "app/Report.h"

#include <string>
#include <vector>

struct TRecordedReports {
  std::vector<std::string> texts;  // "caption: text", UTF-8
  TReportProc proc() {
    return [this](const AnsiString& text, const AnsiString& caption) {
      texts.push_back(caption.ToUtf8() + ": " + text.ToUtf8());
    };
  }
};
