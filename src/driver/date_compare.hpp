#pragma once
// The driver's steps compare dates in the order every layer shares.

#include "records/dates.hpp"
