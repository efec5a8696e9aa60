#include "ScannerCore.h"

#include "AnswerBuilder.h"
#include "RequestFields.h"

namespace updatedeck::scanner {
namespace {

constexpr std::size_t kDigestChars = 32;

// The first byte is the request's plus 0x40: request 24 03 is answered by 64 03 and a status,
// where 0 means accepted.
Bytes Status(std::uint8_t kind, std::uint8_t operation, std::uint8_t status) {
    return {kind, operation, status};
}

// Received names become file names in the store: nothing that could leave it.
bool IsSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

ScannerCore::ScannerCore(const ScannerConfig& config)
    : config_(config),
      store_(config.storeDir),
      busyLeft_(config.busyAnswers),
      wrongLeft_(config.wrongStatusTimes),
      modeStatus_(config.modeStatus) {}

ScannerReply ScannerCore::Handle(const Bytes& request) {
    ++requests_;
    ScannerReply reply;
    // The request has already been counted, so with a limit of 2 the first two are answered and
    // the third is not; a limit of 0 silences the first one too.
    if (config_.silentAfter >= 0 && requests_ > config_.silentAfter) {
        return reply;
    }
    const bool isChunk = request.size() >= 2 && request[0] == 0x24 && request[1] == 0x03;
    // Tested before Answer, so the chunk that triggers the hang-up is neither stored nor counted.
    // With a limit of 3, three chunks are taken and the next one pulls the cable.
    if (isChunk && config_.disconnectAfterChunks >= 0 &&
        chunksTaken_ >= config_.disconnectAfterChunks) {
        reply.hangUp = true;
        return reply;
    }
    reply.answer = Answer(request);
    reply.reattach = request[0] == 0x24 && request[1] == 0x07 && config_.switchMethod == 1;
    // The second handshake step carries its status in the fourth byte, the others in the third.
    const std::size_t statusAt =
        request.size() >= 2 && request[0] == 0x25 && request[1] == 0x03 ? 3 : 2;
    // The request has been carried out by now; only the reported status changes. The size test
    // comes first so that an answer too short for a status does not use up one of the wrong ones.
    if (reply.answer && reply.answer->size() > statusAt && WrongStatusDue(request)) {
        (*reply.answer)[statusAt] = 1;
    }
    return reply;
}

bool ScannerCore::WrongStatusDue(const Bytes& request) {
    const std::uint16_t code = static_cast<std::uint16_t>((request[0] << 8) | request[1]);
    if (config_.wrongStatusFor == 0 || code != config_.wrongStatusFor || wrongLeft_ == 0) {
        return false;
    }
    // A negative count is never lowered, so the wrong status then goes on for good.
    if (wrongLeft_ > 0) {
        --wrongLeft_;
    }
    return true;
}

std::optional<Bytes> ScannerCore::Answer(const Bytes& request) {
    if (request.size() < 2) {
        return std::nullopt;
    }
    const std::uint16_t code = static_cast<std::uint16_t>((request[0] << 8) | request[1]);
    switch (code) {
        case 0x2103:
            return Texts(0x03, config_.identity);
        case 0x2105:
            return Texts(0x05, config_.versions);
        case 0x2114:
            return Bytes{0x61, 0x14, modeStatus_, config_.switchMethod};
        case 0x2111:
            ++restarts_;
            return std::nullopt;
        case 0x2502:
            return HandshakeFirst();
        case 0x2503:
            return HandshakeSecond(request);
        case 0x2407:
            // The mode changes whatever the method is. Only method 2 answers; for method 1, Handle
            // sets the re-attach flag.
            modeStatus_ = 0;
            if (config_.switchMethod == 2) {
                return Status(0x64, 0x07, 0);
            }
            return std::nullopt;
        case 0x2488:
            return Bytes{0x23, config_.capacityCode, 0x24};
        case 0x2406:
            return UpgradeState();
        case 0x2408:
            return FileList();
        case 0x2401:
            return Start(request);
        case 0x2402:
            return FileHeader(request);
        case 0x2403:
            return Chunk(request);
        case 0x2404:
            return DigestCheck(request);
        case 0x2405:
            return End();
        default:
            return Status(static_cast<std::uint8_t>(request[0] + 0x40), request[1], 0xFF);
    }
}

Bytes ScannerCore::Texts(std::uint8_t operation, const std::vector<std::string>& texts) const {
    AnswerBuilder writer(0x61, operation);
    for (const std::string& text : texts) {
        writer.Text(text);
    }
    return writer.Bytes();
}

Bytes ScannerCore::HandshakeFirst() {
    challenge_ = challenge_ * 1103515245u + 12345u;
    AnswerBuilder writer(0x65, 0x02);
    writer.Byte(0).Number32(challenge_);
    return writer.Bytes();
}

Bytes ScannerCore::HandshakeSecond(const Bytes& request) const {
    RequestFields reader(request, 3);
    std::uint32_t echoed = 0;
    const bool good = request.size() == 7 && request[2] == 0x02 && reader.Number32(echoed) &&
                      echoed == challenge_;
    return Bytes{0x65, 0x03, 0x02, static_cast<std::uint8_t>(good ? 0 : 1)};
}

Bytes ScannerCore::UpgradeState() {
    if (busyLeft_ > 0) {
        --busyLeft_;
        return Status(0x64, 0x06, 0x19);
    }
    AnswerBuilder writer(0x64, 0x06);
    const auto field = [&](const std::string& text) {
        writer.Number16(static_cast<std::uint16_t>(text.size())).Raw(text);
    };
    if (!store_.HasUpgrade()) {
        field("");
        field("");
        field("");
        return writer.Byte(1).Bytes();
    }
    field(store_.Parent());
    field(store_.Folder());
    field(store_.Info());
    return writer.Byte(0).Bytes();
}

Bytes ScannerCore::FileList() const {
    AnswerBuilder writer(0x64, config_.listMarker);
    const auto& names = store_.Completed();
    writer.Number16(static_cast<std::uint16_t>(names.size()));
    for (const std::string& name : names) {
        writer.Number16(static_cast<std::uint16_t>(name.size())).Raw(name).Raw(store_.Digest(name));
    }
    return writer.Bytes();
}

Bytes ScannerCore::Start(const Bytes& request) {
    startRecords_.push_back(request);
    RequestFields reader(request, 2);
    std::string parent, folder, info;
    std::uint32_t total = 0;
    std::uint8_t mode = 0;
    std::uint16_t skipCount = 0;
    if (!reader.Text(parent) || !reader.Text(folder) || !reader.Text(info) ||
        !reader.Number16(fileCount_) || !reader.Number32(total) || !reader.Byte(mode) ||
        !reader.Number16(skipCount)) {
        return Status(0x64, 0x01, 1);
    }
    std::vector<std::string> skipped(skipCount);
    for (std::string& name : skipped) {
        if (!reader.Text(name)) {
            return Status(0x64, 0x01, 1);
        }
    }
    const bool sameUpgrade = store_.HasUpgrade() && store_.Parent() == parent &&
                             store_.Folder() == folder && store_.Info() == info;
    if (mode == 0 && sameUpgrade) {
        store_.Resume(skipped);
    } else {
        store_.Begin(parent, folder, info);
    }
    return Status(0x64, 0x01, 0);
}

Bytes ScannerCore::FileHeader(const Bytes& request) {
    RequestFields reader(request, 2);
    std::string name;
    if (!store_.HasUpgrade() || !reader.Text(name) || !reader.Number32(currentSize_) ||
        !IsSafeName(name)) {
        return Status(0x64, 0x02, 1);
    }
    filesStarted_.push_back(name);
    currentName_ = name;
    currentReceived_ = 0;
    currentFile_.close();
    currentFile_.open(store_.FilePath(name), std::ios::binary | std::ios::trunc);
    return Status(0x64, 0x02, currentFile_ ? 0 : 1);
}

Bytes ScannerCore::Chunk(const Bytes& request) {
    RequestFields reader(request, 2);
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
    std::string bytes;
    if (!currentFile_ || !reader.Number32(offset) || !reader.Number16(length) ||
        !reader.Raw(length, bytes) || reader.Left() != 0 || length > 4096) {
        return Status(0x64, 0x03, 1);
    }
    if (offset + length == currentReceived_ && offset < currentReceived_) {
        return Status(0x64, 0x03, 0);  // a repeated chunk whose answer was lost
    }
    if (offset != currentReceived_ || currentReceived_ + length > currentSize_) {
        return Status(0x64, 0x03, 1);
    }
    currentFile_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    currentFile_.flush();
    currentReceived_ += length;
    ++chunksTaken_;
    return Status(0x64, 0x03, currentFile_ ? 0 : 1);
}

Bytes ScannerCore::DigestCheck(const Bytes& request) {
    if (request.size() != 2 + kDigestChars || currentName_.empty()) {
        return Status(0x64, 0x04, 1);
    }
    currentFile_.close();
    const std::string sent(request.begin() + 2, request.end());
    // A file of the wrong length is refused without being hashed. The digests are compared as
    // text, so upper and lower case differ.
    const bool good = currentReceived_ == currentSize_ && store_.Digest(currentName_) == sent;
    if (good) {
        store_.MarkCompleted(currentName_);
    }
    return Status(0x64, 0x04, good ? 0 : 1);
}

Bytes ScannerCore::End() {
    // Names kept by a resume count as well, so the start record has to give the total number of
    // files and not just those still to come.
    const bool complete = store_.HasUpgrade() && store_.Completed().size() == fileCount_;
    if (complete) {
        store_.Finish();
    }
    return Status(0x64, 0x05, complete ? 0 : 1);
}

}  // namespace updatedeck::scanner
