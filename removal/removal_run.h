// Walks the removal table and reports progress through a sink.
#ifndef MARLUN_REMOVAL_REMOVAL_RUN_H
#define MARLUN_REMOVAL_REMOVAL_RUN_H

#include "link_safe_removal.h"
#include "run_context.h"

// How the run reports: a bar position 0-100 after each row, and a chance to
// handle pending window events between rows.
struct ProgressSink {
  void* state;
  void (*setProgress)(void* state, int position);
  void (*pumpPending)(void* state);
};

// Carries out every row in order; failures are passed over in silence.
void RunRemoval(const RunContext& context, const ProgressSink& sink);

// The same with the file calls of calls, which tests stage.
void RunRemovalWith(const RunContext& context, const ProgressSink& sink, const WalkCalls& calls);

#endif
