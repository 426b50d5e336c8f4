#pragma once

// A transfer under way, from the moment it is made until its end is shown
// (its port given back): the transfer (transfer/transferoperation.h) holds
// one for that time. Between the making and the claim of the port, and
// between the end of its work and the port given back, no port is claimed,
// yet the transfer runs. Window thread.
class TransferUnderWay {
public:
    TransferUnderWay();
    ~TransferUnderWay();
    TransferUnderWay(const TransferUnderWay &) = delete;
    TransferUnderWay &operator=(const TransferUnderWay &) = delete;

    // The transfer has ended and given the port back; once (the destructor
    // does it otherwise).
    void end();

    static bool any();

private:
    bool held_ = true;
};

// Whether a transfer is under way, or a transfer or an acquisition holds
// the serial port: the main frame does not close meanwhile.
bool TransferRuns();

// True, and the user told so, while a transfer runs (TransferRuns()): its
// work may still write to Gas.mdb, so the database is neither replaced nor
// emptied meanwhile (the restore, the clear-all commands).
bool RefusedWhileTransferRuns();
