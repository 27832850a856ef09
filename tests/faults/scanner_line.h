// A scanner line that can be cut and brought back. The port keeps its name
// across a cut: natively it is a link that each new socat pair points at a new
// pseudo-terminal; under Wine it is a COM port of the test launcher, which
// kills and recreates the pair (and its link into the prefix) on request.
#pragma once

#include <string>

class CuttableLine {
public:
    CuttableLine();
    ~CuttableLine();
    CuttableLine(const CuttableLine&) = delete;
    CuttableLine& operator=(const CuttableLine&) = delete;

    bool Ready() const { return ready_; }
    // The port name for the reader; the same before and after a cut.
    const std::string& PortName() const { return portName_; }
    // Writes bytes at the scanner's end; false when the line is down.
    bool Send(const std::string& bytes);

    // The scanner end disappears: the pair is killed, the reader's end of the
    // line hangs up and its device is gone.
    void Cut();
    // A new pair under the same port name. False when it did not come up.
    bool Restore();

private:
    bool OpenScannerEnd();
    void CloseScannerEnd();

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
