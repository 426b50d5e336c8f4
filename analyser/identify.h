#pragma once

#include <QtGlobal>

class QuilinkLink;

// Identification of the analyser at an address: the type code it answers to
// the identify request selects its protocol object and becomes the type ID
// of every later request to that address.
class Quilinkprot {
public:
    // Over a control whose port is open: defines the address's flow with the
    // identification type ID 255, sends the identify request 5A00, takes the
    // type code from data byte 0 of the reply into `id`, and leaves the flow
    // defined anew with that code. Every step runs even when one before it
    // failed, and no error leaves the function: a silent or refusing
    // analyser, or a reply without data, leaves `id` as it came in. The
    // result is the identify request's own result as the control gave it.
    qint32 Request_ID(QuilinkLink &ctrl, quint8 Addr, quint8 &id) const;

    static constexpr quint8 IdentifyTypeId = 255;
};
