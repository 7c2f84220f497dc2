// The holder of one NURBS work stack.
#pragma once
#include "ZvGexaNurbs.h"

// Holds one work stack: readied on construction, released (with every record taken from it)
// on destruction. Not copyable: two holders would release the same stack.
class ZvGexaStack {
 public:
  ZvGexaStack() { N_inurbs(&m_stack); }
  ~ZvGexaStack() { N_enurbs(&m_stack); }
  ZvGexaStack(const ZvGexaStack&) = delete;
  ZvGexaStack& operator=(const ZvGexaStack&) = delete;

  stacks* operator()() { return &m_stack; }

 private:
  stacks m_stack;
};
