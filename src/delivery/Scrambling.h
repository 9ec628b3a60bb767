#pragma once

#include <QByteArray>
#include <QString>

// The byte rotation that scrambles the delivery settings file. Each byte is rotated
// by an amount taken from the key, odd positions one way and even positions the other;
// saving scrambles (forward true), loading restores (forward false).
QByteArray EncryptionWithPassword(const QByteArray &text, const QString &key, bool forward);

// Rotates an 8-bit value: right for an amount of zero or more, left for a negative
// one, by the amount modulo 8 (truncated towards zero).
quint8 RotateBits(quint8 value, int amount);
