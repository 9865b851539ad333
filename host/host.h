// Every host interface the plug-in calls.
#pragma once

#include "host/animation.h"
#include "host/dialog.h"
#include "host/entry.h"
#include "host/list.h"
#include "host/object.h"
#include "host/options_page.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/stream.h"
#include "host/types.h"
