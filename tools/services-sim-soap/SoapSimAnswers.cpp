/*
 * Answers the simulator's SOAP operations by building the XML of a `return` element from the
 * request body and the catalogue. AnswerOperation picks a handler by operation name; the handler
 * reads its parameters from the body, checks the signature where the operation has one, queries
 * the catalogue and wraps the outcome in a code, a message and optional members. Refusals are
 * ordinary results with a nonzero code, while an unknown operation gives no result at all. Nothing
 * here changes the catalogue, so answers depend only on the arguments and the token lookup.
 */
#include "SoapSimAnswers.h"

#include <charconv>
#include <vector>

#include "SoapSimXml.h"
#include "app/CMD5CHECK.h"

namespace updatedeck::sim {
namespace {

// Also the code for integer parameters that are missing or malformed, so only the message tells
// the two cases apart.
constexpr int kSignatureMismatch = 401;

// Only the text is escaped; `name` goes into the tags as it is and must be a valid element name.
std::string Element(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + XmlEscape(text) + "</" + name + ">";
}

std::string Element(const char* name, int number) {
    return Element(name, std::to_string(number));
}

// `members` is inserted without escaping, so it must be finished XML, such as the output of
// Element. Escaping it here would turn its tags into text.
std::string Result(int code, const std::string& message, const std::string& members = {}) {
    return "<return>" + Element("code", code) + Element("message", message) + members + "</return>";
}

// The search starts inside Body because the header can hold an element of the same name, such as
// cc. Without a Body it starts at the beginning of the text, and a missing element reads as an
// empty string.
std::string Member(const std::string& body, const char* name) {
    const auto operationStart = ElementContentStart(body, "Body");
    return ElementText(body, name, operationStart.value_or(0)).value_or("");
}

// Accepts a value only if the whole text is an integer that fits an int: "12" gives 12, while
// "12a", an empty text and a missing element give nothing. Negative numbers pass.
std::optional<int> IntMember(const std::string& body, const char* name) {
    const std::string text = Member(body, name);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// One request and what answers it.
struct Incoming {
    const SoapSimCatalogue& catalogue;
    const SoapSimTokens& tokens;
    const std::string& body;
};

// The user id of the header's cc, when the header's sign matches the signed values and that
// user's token.
std::optional<std::string> SignedBy(const Incoming& in, const std::vector<std::string>& values) {
    const auto header = ElementContentStart(in.body, "authenticate");
    if (!header) {
        return std::nullopt;
    }
    const std::string userId = ElementText(in.body, "cc", *header).value_or("");
    const auto token = in.tokens(userId);
    // A user without a token cannot be checked, so the request counts as unsigned.
    if (!token) {
        return std::nullopt;
    }
    // The values are joined in the caller's order without separators, and the token comes last.
    // Values "9683", "1" and "0" with token "abc" are hashed as "968310abc", so changing the order
    // in any handler changes the sign it expects.
    std::string joined;
    for (const std::string& value : values) {
        joined += value;
    }
    joined += *token;
    const bool matches =
        ElementText(in.body, "sign", *header).value_or("") == CMD5CHECK::MD5String(joined.c_str());
    return matches ? std::optional<std::string>(userId) : std::nullopt;
}

// Price-free fields such as the end of free use and the server time are constants, which keeps the
// answer the same from run to run; the rest comes from the software and the chosen version.
std::string SoftEntry(const SoapSimSoft& soft, const SoapSimVersion& version) {
    return "<z593SlateSoft>" + Element("diagVehicleType", soft.vehicleType) +
           Element("fileSize", version.fileSize) + Element("freeUseEndTime", "2099-12-31") +
           Element("lanId", version.lanId) + Element("purchased", 1) +
           Element("serverCurrentTime", "2026-01-01 00:00:00") +
           Element("softApplicableArea", soft.area) + Element("softExplain", soft.explain) +
           Element("softId", soft.softId) + Element("softName", soft.name) +
           Element("softPackageID", soft.packageId) +
           Element("softUpdateTime", version.updateTime) +
           Element("versionDetailId", version.versionDetailId) +
           Element("versionNo", version.versionNo) + "</z593SlateSoft>";
}

// The pointers refer to elements of the catalogue and must not be null. An empty list is still a
// success, with an empty z593SlateSoftList.
std::string SoftList(
    const std::vector<std::pair<const SoapSimSoft*, const SoapSimVersion*>>& entries) {
    std::string list = "<z593SlateSoftList>";
    for (const auto& [soft, version] : entries) {
        list += SoftEntry(*soft, *version);
    }
    return Result(0, "success", list + "</z593SlateSoftList>");
}

std::string UserInfo(const SoapSimCatalogue& catalogue, const std::string& body) {
    const std::string serialNo = Member(body, "serialNo");
    // No signature is involved: the serial number alone selects the account, and an unowned one is
    // answered with the code the catalogue holds for it.
    const SoapSimAccount* owner = catalogue.OwnerOf(serialNo);
    if (!owner) {
        return Result(catalogue.UnownedSerialCode(serialNo), "serial number not registered");
    }
    // An account without an e-mail address is answered without the member, as the service
    // does for accounts made before the address was required.
    const std::string email = owner->email.empty() ? "" : Element("email", owner->email);
    return Result(0, "success",
                  Element("cc", owner->userId) + email + Element("mobile", owner->mobile) +
                      Element("userName", owner->userName));
}

std::string Products(const Incoming& in) {
    const std::string& body = in.body;
    const auto userId = SignedBy(in, {Member(body, "cc"), Member(body, "productType")});
    if (!userId) {
        return Result(kSignatureMismatch, "signature check failed");
    }
    // The account comes from the header's cc, which SignedBy returned, not from the cc in the
    // body.
    const SoapSimAccount* account = in.catalogue.AccountById(*userId);
    std::string products;
    // The conditional yields a temporary vector, which the range-for keeps alive for the whole
    // loop. A user who has a token but no catalogue account gets a success without products.
    for (const std::string& serial : account ? account->serials : std::vector<std::string>{}) {
        products += "<productDTOs>" + Element("pdtState", 1) +
                    Element("productConfigName", Member(body, "productType")) +
                    Element("serialNo", serial) + Element("venderName", "UpdateDeck") +
                    "</productDTOs>";
    }
    return Result(0, "success", products);
}

std::string LatestSofts(const Incoming& in, bool publicSoft) {
    const std::string& body = in.body;
    const std::string serialNo = Member(body, "serialNo");
    const auto lanId = IntMember(body, "lanId");
    const auto defaultLanId = IntMember(body, "defaultLanId");
    if (!lanId || !defaultLanId) {
        return Result(kSignatureMismatch, "bad parameters");
    }
    // The numbers are signed as they print after parsing, so a lanId sent as "007" is hashed as
    // "7".
    std::vector<std::string> signedValues = {serialNo, std::to_string(*lanId),
                                             std::to_string(*defaultLanId)};
    if (!publicSoft) {
        // The non-public query signs cc ahead of the other values: cc, serialNo, lanId,
        // defaultLanId. The public one leaves it out.
        signedValues.insert(signedValues.begin(), Member(body, "cc"));
    }
    if (!SignedBy(in, signedValues)) {
        return Result(kSignatureMismatch, "signature check failed");
    }
    return SoftList(in.catalogue.Latest(serialNo, publicSoft, *lanId, *defaultLanId));
}

std::string HistorySofts(const Incoming& in) {
    const std::string& body = in.body;
    const std::string serialNo = Member(body, "serialNo");
    const auto softId = IntMember(body, "softId");
    const auto lanId = IntMember(body, "lanId");
    const auto defaultLanId = IntMember(body, "defaultLanId");
    if (!softId || !lanId || !defaultLanId) {
        return Result(kSignatureMismatch, "bad parameters");
    }
    // softId stands between the serial number and the languages in the signed order, and the
    // body's cc is not part of it.
    if (!SignedBy(in, {serialNo, std::to_string(*softId), std::to_string(*lanId),
                       std::to_string(*defaultLanId)})) {
        return Result(kSignatureMismatch, "signature check failed");
    }
    return SoftList(in.catalogue.History(serialNo, *softId, *lanId, *defaultLanId));
}

}  // namespace

std::optional<std::string> AnswerOperation(const SoapSimCatalogue& catalogue,
                                           const SoapSimTokens& tokens,
                                           const std::string& operation, const std::string& body) {
    // Incoming holds references only, so it is valid just for the duration of this call.
    const Incoming in{catalogue, tokens, body};
    if (operation == "getUserInfoBySerialNo")
        return UserInfo(catalogue, body);
    if (operation == "getRegisteredProductsForSlate")
        return Products(in);
    if (operation == "queryLatestDiagSofts")
        return LatestSofts(in, false);
    if (operation == "queryLatestPublicSofts")
        return LatestSofts(in, true);
    if (operation == "queryHistoryDiagSofts")
        return HistorySofts(in);
    return std::nullopt;
}

}  // namespace updatedeck::sim
