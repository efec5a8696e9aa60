#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Clock.h"

namespace updatedeck {

enum class Parity { None, Odd, Even };
// The numbering of the line settings: 0 one, 1 one and a half, 2 two stop bits.
enum class StopBits { One = 0, OneAndHalf = 1, Two = 2 };

struct LineSettings {
    int baud = 0;
    int dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
};

// Why a port could not be opened; each kind has its own text for the user.
enum class PortError { None, NotFound, Busy, NoPermission, NotATerminal, Failed };

struct PortOpenResult {
    PortError error = PortError::None;
    std::string detail;  // the system's text, for traces and the command line
    explicit operator bool() const { return error == PortError::None; }
};

// What waiting for input found.
enum class PortWait { Ready, TimedOut, Broken };

// The raw byte stream to the scanner. The termios port is one implementation; tests use one in
// memory. None of the calls throws.
class SerialPort {
  public:
    virtual ~SerialPort() = default;

    virtual PortOpenResult OpenPort(const std::string& name) = 0;
    // Discards unread input and releases the port; harmless when it is not open.
    virtual void ClosePort() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool ApplyLineSettings(const LineSettings& settings) = 0;
    // Per-byte time-out of writes; a write of n bytes may take n times this long.
    virtual void SetWriteTimeoutPerByte(Milliseconds perByte) = 0;

    // Takes one byte that has already arrived: 1 when a byte was read, 0 when none was waiting.
    // Never waits.
    virtual int ReadByte(std::uint8_t& byte) = 0;
    // Waits until a byte can be read, the time passes, or the port is gone (unplugged, closed).
    virtual PortWait WaitForInput(Milliseconds timeout) = 0;
    // Drops unread answer bytes first, then writes all bytes; gives the number written, 0 on
    // failure.
    virtual std::size_t WriteBytes(const std::uint8_t* data, std::size_t count) = 0;
    // Drops what was received but not read yet.
    virtual void DiscardInput() = 0;
};

}  // namespace updatedeck
