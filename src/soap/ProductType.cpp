/*
 * Picks one of two product types by the serial's five-character prefix.
 */
#include "ProductType.h"

namespace updatedeck {

std::string ProductTypeForSerial(const std::string& serialNo) {
    return serialNo.starts_with("97819") ? "HB1TF" : "Multi-system Scanner";
}

}  // namespace updatedeck
