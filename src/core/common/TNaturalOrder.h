#pragma once

#include <QString>

// The order people expect of names in lists: runs of digits compare by their
// value ("img9" before "img10"), the rest without regard to case, ties broken
// by the exact text. The same in every locale. Any thread.
bool naturalLess(const QString& a, const QString& b);
