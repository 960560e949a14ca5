#include "Auction.h"
