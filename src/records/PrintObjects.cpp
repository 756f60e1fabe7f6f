#include "records/PrintObjects.h"

Handle G_pageformat = nullptr;
Handle G_printsettings = nullptr;
