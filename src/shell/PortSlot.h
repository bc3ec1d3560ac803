// TPortSlot: where a window port is installed, answering with a port that does nothing while
// none is.
#pragma once

template <class Port>
class TPortSlot {
public:
    Port& Get() { return *port_; }
    // Null installs the port that does nothing.
    void Install(Port* port) { port_ = port ? port : &none_; }

private:
    Port none_;
    Port* port_ = &none_;
};
