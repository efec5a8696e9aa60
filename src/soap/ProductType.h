#pragma once

#include <string>

namespace updatedeck {

// The product type the product service files a serial number under.
std::string ProductTypeForSerial(const std::string& serialNo);

}  // namespace updatedeck
