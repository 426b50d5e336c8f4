#pragma once

#include "platform/error.h"

#include <QString>

// One user of a serial port at a time, in the whole process. Every user of
// the analyser's port claims it first and gives the claim back when it has
// closed the port:
//   - an analyser session (analyser/session.h) from open() to release();
//   - the live acquisition's frame link, which opens the same port through
//     the platform's port interface (platform/serialport.h) once the
//     session that identified the analyser has closed its Quilink control.
//     It takes the port over with AnalyserSession::releaseKeepingClaim(),
//     so that no other session can slip in between, and drops the claim
//     when it closes the port (or acquires one of its own with acquire()).
// A second claimant of a claimed port is refused with PortInUse (error
// kErrPortInUse); its description is English, and windows show it with the
// translated text of the key kPortInUseKey.
//
// Claims are per COM number. They are made and given back on the thread
// that owns the user (the window thread); the table itself is locked, so a
// query from any thread is safe.
class PortClaim {
public:
    PortClaim() = default; // holds nothing
    ~PortClaim();
    PortClaim(PortClaim &&other) noexcept;
    PortClaim &operator=(PortClaim &&other) noexcept;
    PortClaim(const PortClaim &) = delete;
    PortClaim &operator=(const PortClaim &) = delete;

    // Claims the port for `holder` (what the refusal of another claimant
    // names: "transfer", "live acquisition"). Raises PortInUse when the
    // port is claimed already.
    static PortClaim acquire(qint16 comPort, const QString &holder);

    bool holds() const { return port_ != 0; }
    qint16 port() const { return port_; }
    // Gives the claim back (nothing when it holds none).
    void release();

    // Whether a claim holds the port, or any port.
    static bool isClaimed(qint16 comPort);
    static bool anyClaimed();

private:
    explicit PortClaim(qint16 port) : port_(port) {}
    qint16 port_ = 0;
};

inline constexpr qint32 kErrPortInUse = 8020;
inline constexpr const char *kPortInUseKey = "err_PortInUse";

// The refusal of a claim.
class PortInUse : public platform::Error {
public:
    PortInUse(qint16 comPort, const QString &holder);
    const QString &holder() const { return holder_; }

private:
    QString holder_;
};
