#pragma once

#include <string>

#include "app/MessageSink.h"

namespace updatedeck::bench {

// Messages of a bench run go to standard error, so that a failed load says why.
class PrintedMessages : public MessageSink {
  public:
    void ShowMessage(const std::string& text, const std::string& title) override;
};

// A SOAP simulator data folder: `accounts` as accounts.ini, and a catalogue of one public
// package and `makes` diagnostic ones ("MAKE1"…), each with three English versions.
void WriteBenchCatalogue(const std::string& folder, const std::string& accounts, int makes);

}  // namespace updatedeck::bench
