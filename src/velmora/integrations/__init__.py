"""velmora inside the pipelines that feed decks to search and LLMs: a
LangChain loader (`velmora.integrations.langchain`, extra `langchain`), a
LlamaIndex reader (`velmora.integrations.llama_index`, extra `llama-index`)
and a markitdown plugin (`velmora.integrations.markitdown_plugin`, extra
`markitdown`). Each imports its framework only when it is imported itself."""
