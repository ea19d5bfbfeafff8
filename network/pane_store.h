// network/pane_store.h — clearing the nine pane records and the Work_Network, and copying
// a channel's record into the Work_Network and back. UI thread only. Each returns 0.
// A load or save of channel k sets Work_Network_Channel to k; every clear sets it to 0.
#pragma once

// Channel k = 1..9; any other channel, or a record not allocated, is left alone.
int ClearPaneRecord(int channel);
int SavePaneRecord(int channel);  // Work_Network -> Pane_Records[channel - 1]
int LoadPaneRecord(int channel);  // Pane_Records[channel - 1] -> Work_Network

int ClearAllPanes();
int ClearWorkNetwork();

// Loads channel k unless the Work_Network already holds it (Work_Network_Channel): every
// edit in a pane starts from that pane's own network.
int LoadPaneRecordUnlessHeld(int channel);

int ClearPaneRecord1();
int ClearPaneRecord2();
int ClearPaneRecord3();
int ClearPaneRecord4();
int ClearPaneRecord5();
int ClearPaneRecord6();
int ClearPaneRecord7();
int ClearPaneRecord8();
int ClearPaneRecord9();

int SavePaneRecord1();
int SavePaneRecord2();
int SavePaneRecord3();
int SavePaneRecord4();
int SavePaneRecord5();
int SavePaneRecord6();
int SavePaneRecord7();
int SavePaneRecord8();
int SavePaneRecord9();

int LoadPaneRecord1();
int LoadPaneRecord2();
int LoadPaneRecord3();
int LoadPaneRecord4();
int LoadPaneRecord5();
int LoadPaneRecord6();
int LoadPaneRecord7();
int LoadPaneRecord8();
int LoadPaneRecord9();
