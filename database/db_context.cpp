#include "db_context.h"

namespace kvdbmn {



namespace {
DBCONTEXT gContext;
PageDefaults gPageDefaults;
}  // namespace

DBCONTEXT& dbContext() { return gContext; }
PageDefaults& pageDefaults() { return gPageDefaults; }

int initContext() {
  DBCONTEXT& c = gContext;
  if (c.ready) discardContext();
  if (!poolCreate(&c.pool, 8, 8188, 8, 1)) {
    discardContext();
    return 0;
  }
  c.fieldTable = poolAlloc(&c.pool, kFieldTableEntries * sizeof(DBFIELDDEF));
  c.listHeads = poolAlloc(&c.pool, sizeof(ListHeads));
  if (!c.fieldTable || !c.listHeads) {
    discardContext();
    return 0;
  }
  c.ready = 1;
  c.report.pageHeight = gPageDefaults.height;
  c.report.pageWidth = gPageDefaults.width;
  c.report.leftMargin = gPageDefaults.left;
  c.report.topMargin = gPageDefaults.top;
  c.report.rightMargin = gPageDefaults.right;
  c.report.bottomMargin = gPageDefaults.bottom;
  return 1;
}

void discardContext() {
  DBCONTEXT& c = gContext;
  poolDestroy(&c.pool);
  setCurrentPool(nullptr);
  c = DBCONTEXT{};
}

}  // namespace kvdbmn
