#pragma once

#include <string>

namespace updatedeck::sim {

// Writes a small demo catalogue (accounts.ini and catalogue.ini) into the data folder when it
// has neither, so a fresh simulator answers the SOAP services with something to show: the demo
// account owns a few scanners, each offered a public package and some diagnostic software in
// several languages and versions.
bool WriteDemoCatalogue(const std::string& dataDir, std::string& error);

}  // namespace updatedeck::sim
