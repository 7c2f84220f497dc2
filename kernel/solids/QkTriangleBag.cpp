// Stand-in for the kernel's triangle bag: construction with its triangle store.
#include "qk/QkTriangleBag.h"

QkTriangleBag::QkTriangleBag(uint32_t perBlock) {
  const QkContext* context = QkObject::GetContext();
  m_triangles.SetContext(context);
  m_store.Initialize(sizeof(QkTriangle), perBlock, context);
}
