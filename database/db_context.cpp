/*
 * Builds and clears the module's one context, whose pool holds the field table and the form's list
 * heads.
 */
#include "db_context.h"
#include "database_state.h"

namespace kvdbmn {



DBCONTEXT& dbContext() { return databaseState().context; }
PageDefaults& pageDefaults() { return databaseState().pageDefaults; }

// Returns 1 with a fresh context or 0 with a cleared one, so callers never see it half built.
int initContext() {
  DBCONTEXT& c = dbContext();
  const PageDefaults& page = pageDefaults();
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
  c.report.pageHeight = page.height;
  c.report.pageWidth = page.width;
  c.report.leftMargin = page.left;
  c.report.topMargin = page.top;
  c.report.rightMargin = page.right;
  c.report.bottomMargin = page.bottom;
  return 1;
}

// The table, index and memo handles are dropped without being closed, so the files have to be
// closed first.
void discardContext() {
  DBCONTEXT& c = dbContext();
  poolDestroy(&c.pool);
  setCurrentPool(nullptr);
  c = DBCONTEXT{};
}

}  // namespace kvdbmn
