#pragma once

class QAbstractFileIconProvider;

namespace platform {

// The types and icons of files told by their names alone, for every list of
// files the program shows: its file dialogs, the completers of file names.
// Qt's own provider reads the first bytes of each file whose name it does
// not know (Gas.mdb-wal, Gas.mdb-shm) to tell its type: a descriptor of the
// program's own on a database file the engine has open drops, once closed,
// every lock the engine holds on that file for the whole process.
//
// Shared and never deleted: a model may ask it until the model goes.
QAbstractFileIconProvider *fileIconsByName();

} // namespace platform
