// The scanner's end of a serial line: bytes written here reach the port that
// PortName() names, and the line can be cut and brought back under the same
// name. Under Wine the line is the test launcher's COM port, which the
// launcher kills and recreates (with its link into the prefix) on request;
// natively it is a socat pseudo-terminal pair made here, reached through a
// link that each new pair points at its new terminal, as a /dev/serial/by-id
// name follows its device.
#pragma once

#include <string>

namespace readertest {

class ScannerLine {
public:
    ScannerLine();
    ~ScannerLine();
    ScannerLine(const ScannerLine&) = delete;
    ScannerLine& operator=(const ScannerLine&) = delete;

    bool Ready() const { return ready_; }
    // The port name for the reader ("COMn" under Wine); the same before and
    // after a cut.
    const std::string& PortName() const { return portName_; }
    // Writes bytes at the scanner's end. A write that fails (the line is
    // down) fails the test and gives false.
    bool Send(const std::string& bytes);
    // Sends a frame and then the silence that ends it.
    void SendFrame(const std::string& bytes);

    // The scanner end disappears: the pair is killed, the reader's end of the
    // line hangs up and its device is gone.
    void Cut();
    // A new pair under the same port name. False when it did not come up.
    bool Restore();

private:
    bool OpenScannerEnd();
    void CloseScannerEnd();
    bool Write(const std::string& bytes);

    bool ready_ = false;
    std::string portName_;
#ifdef _WIN32
    std::string controlFolder_;  // where the launcher looks for requests
    void* scanner_ = nullptr;
    bool cut_ = false;
#else
    bool StartPair();
    std::string dir_;
    int scanner_ = -1;
    int socat_ = -1;
#endif
};

}  // namespace readertest
