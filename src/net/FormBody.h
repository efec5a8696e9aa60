#pragma once

#include <string>
#include <vector>

#include "FormRequest.h"

namespace updatedeck {

// The request body as it goes on the wire: the multipart text of the style in UTF-8, followed
// by one zero byte for QuotedNames (which the declared length counts). A form without fields
// still carries one empty part.
std::string BuildFormBody(FormStyle style, const std::vector<FormField>& fields);

// The request's own header lines, in the order they are sent.
std::vector<std::string> BuildHeaderLines(const FormRequest& request);

}  // namespace updatedeck
