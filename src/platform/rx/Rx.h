#pragma once
// Observable streams, subjects, operators, frame sources and the message broker.
#include "platform/rx/Combine.h"
#include "platform/rx/Disposable.h"
#include "platform/rx/MessageBroker.h"
#include "platform/rx/ObservableList.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Operators.h"
#include "platform/rx/Sources.h"
#include "platform/rx/Subjects.h"
