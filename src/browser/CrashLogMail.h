// Mailing the application's crash log. Until they are built their routines
// are stand-ins (BrowserLoopStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

// Offers the newest crash log to be sent by e-mail. No mail service is
// reached from here yet: the call is recorded and nothing is sent.
void Emailcrashlog(const char* logPath);
