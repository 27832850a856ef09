// The library's "Error" boxes as a test sees them: every such box this
// process shows is read and closed, as a user would close it. Only this
// process's boxes: test programs run side by side on one desktop, and a box
// found by its title alone may be another program's.
#pragma once

#ifdef _WIN32

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class ErrorBoxCloser {
public:
    // seen gets the text of each box, on a thread of the closer's own.
    explicit ErrorBoxCloser(std::function<void(const std::string&)> seen);
    ~ErrorBoxCloser();
    ErrorBoxCloser(const ErrorBoxCloser&) = delete;
    ErrorBoxCloser& operator=(const ErrorBoxCloser&) = delete;

    // Stops watching once the boxes up now are closed.
    void Stop();

private:
    std::function<void(const std::string&)> seen_;
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

#endif
