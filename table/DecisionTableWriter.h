#pragma once

// The decision table writer; filled in with the table subsystem.
