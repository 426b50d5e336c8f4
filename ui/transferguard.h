#pragma once

// True, and the user told so, while a transfer or an acquisition holds the
// serial port: its work may still write to Gas.mdb, so the database is
// neither replaced nor emptied meanwhile (the restore, the clear-all
// commands).
bool RefusedWhileTransferRuns();
