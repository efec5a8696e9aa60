#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ScannerConfig.h"
#include "ScannerStore.h"

namespace updatedeck::scanner {

using Bytes = std::vector<std::uint8_t>;

// What the scanner does with one request.
struct ScannerReply {
    std::optional<Bytes> answer;  // none: no answer is sent
    bool hangUp = false;          // the cable is pulled now
    bool reattach = false;        // after the answer, leave the bus and come back as a new port
};

// The device side of the protocol, without any I/O: requests in, answers out. Received files
// and the state of an interrupted upgrade live in the store folder.
class ScannerCore {
  public:
    explicit ScannerCore(const ScannerConfig& config);

    ScannerReply Handle(const Bytes& request);

    int Requests() const { return requests_; }
    int ChunksTaken() const { return chunksTaken_; }
    int Restarts() const { return restarts_; }
    // The start records received, as sent (for checking fresh and resume mode).
    const std::vector<Bytes>& StartRecords() const { return startRecords_; }
    // Names of the files whose headers arrived, in order.
    const std::vector<std::string>& FilesStarted() const { return filesStarted_; }
    const ScannerStore& Store() const { return store_; }
    // After a hang-up the cable counts as plugged in for good.
    void DisarmHangUp() { config_.disconnectAfterChunks = -1; }

  private:
    std::optional<Bytes> Answer(const Bytes& request);
    Bytes Texts(std::uint8_t operation, const std::vector<std::string>& texts) const;
    Bytes HandshakeFirst();
    Bytes HandshakeSecond(const Bytes& request) const;
    Bytes UpgradeState();
    Bytes FileList() const;
    Bytes Start(const Bytes& request);
    Bytes FileHeader(const Bytes& request);
    Bytes Chunk(const Bytes& request);
    Bytes DigestCheck(const Bytes& request);
    Bytes End();
    bool WrongStatusDue(const Bytes& request);

    ScannerConfig config_;
    ScannerStore store_;
    int requests_ = 0;
    int chunksTaken_ = 0;
    int restarts_ = 0;
    int busyLeft_ = 0;
    int wrongLeft_ = 0;
    std::uint8_t modeStatus_ = 0;
    std::uint32_t challenge_ = 0x1234ABCD;
    std::uint16_t fileCount_ = 0;
    std::string currentName_;
    std::uint32_t currentSize_ = 0;
    std::uint32_t currentReceived_ = 0;
    std::ofstream currentFile_;
    std::vector<Bytes> startRecords_;
    std::vector<std::string> filesStarted_;
};

}  // namespace updatedeck::scanner
