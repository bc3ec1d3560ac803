// A port that a higher layer installs for a lower one, as a window port: until one is installed,
// and after null takes it back, calls reach the port's own defaults, which do nothing.
#pragma once

template <typename Port>
class TInstalledPort {
public:
    constexpr TInstalledPort() = default;
    TInstalledPort(const TInstalledPort&) = delete;
    TInstalledPort& operator=(const TInstalledPort&) = delete;

    Port& Get() const { return *installed_; }
    void Install(Port* port) { installed_ = port ? port : &none_; }

private:
    Port none_;
    Port* installed_ = &none_;
};
